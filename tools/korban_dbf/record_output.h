// The output side of korban-dbf's JSON lines: the current record of a table handle as one
// JSON object, field values exact (numbers with the field's decimals, memos byte for byte).
// Free functions over a handle the caller owns.
#pragma once

#include "store/codepage.h"
#include "store/tzdbf.h"

#include <string>
#include <string_view>

namespace korban::dbftool {

// The current record: {"_recno":n,"_deleted":b, then every field in table order}. No newline.
std::string recordJson(store::TTzDbf& table);

// Whether a memo's stored bytes are shown as text: no control bytes other than tab, CR and
// LF, and the conversion to UTF-8 and back gives the same bytes. Anything else is binary and
// shown as base64, so that storing what dump shows always restores the same bytes.
bool memoIsText(std::string_view raw, store::TableLanguage language);

}  // namespace korban::dbftool
