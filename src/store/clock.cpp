#include "clock.h"

#include <ctime>
#include <mutex>

namespace korban::store {
namespace {
std::mutex g_mutex;
std::function<Date()> g_source;
}  // namespace

Date today() {
    {
        std::lock_guard lock(g_mutex);
        if (g_source) return g_source();
    }
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return Date::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void setTodaySource(std::function<Date()> source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

}  // namespace korban::store
