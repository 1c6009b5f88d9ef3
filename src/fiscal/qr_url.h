// The address a ticket's QR code holds: the tax agency's page that checks the invoice, with
// the issuer's NIF, the series and number, the issue date and the total. Values are encoded
// as an HTML form encodes them (UTF-8, space as "+", everything but letters, digits and
// ".-*_" as %XX), so a "/" or "&" in a series never breaks the address.
#pragma once

#include <string>
#include <string_view>

namespace korban::fiscal {

enum class Environment { Test, Production };

std::string QrBaseUrl(Environment environment);
std::string FormEncode(std::string_view value);
// `amount` is the total exactly as the record holds it ("241.40").
std::string QrUrl(Environment environment, std::string_view nif, std::string_view numSerie,
                  std::string_view issueDate, std::string_view amount);

}  // namespace korban::fiscal
