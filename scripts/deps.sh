# Sourced by the scripts: installs the Debian packages KORBAN needs to build, test and run,
# only those missing, without questions. Needs root (or sudo) the first time.
korban_packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-dev lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev qt6-multimedia-dev libgl1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  libminizip-dev zlib1g-dev libsimpleini-dev nlohmann-json3-dev
  python3 python3-dbfread python3-dbf unzip poppler-utils xvfb xauth
  fonts-liberation2 qt6-image-formats-plugins libxlsxwriter-dev
  libqrencode-dev zbar-tools libxml2-utils openssl libssl-dev
)

korban_install_deps() {
  local missing=()
  for p in "${korban_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Instalando paquetes: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

korban_configure_and_build() {
  local build_dir="$1"; shift
  cmake -S "$KORBAN_ROOT" -B "$build_dir" -G Ninja "$@"
  cmake --build "$build_dir" -j"$(nproc)"
}
