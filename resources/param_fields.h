// Parameter fields and the engine's number syntax, on which every definition
// reader and many script commands rest.
//
// A parameter text holds fields separated by "," or ":" (both below 0x40, so
// never the second byte of a Shift-JIS character), numbered from 0. Blanks and
// tabs are cut from the start of the whole text only: in "A, B" field 1 is " B".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string_list.h"

namespace koru::resources {

// The n-th field; "" when the text is empty or has fewer fields ("A," has no field 1).
std::string GetParamField(std::string_view text, int n);

// Fields 0 to count - 1 as GetParamField gives them, read in one pass; the
// vector ends with the last field the text has.
std::vector<std::string> GetParamFields(std::string_view text, int count);
// As GetParamField, but "_EOL_" when the text is empty or the field does not
// exist; a text of blanks only still gives "".
std::string GetParamFieldOrEol(std::string_view text, int n);

// The n-th field read by ParseScriptNumber; 0 when it does not exist.
int32_t GetParamFieldNumber(std::string_view text, int n);

// Leading blanks and tabs, an optional "-", then decimal digits, or hexadecimal
// digits after "$" (either case); reading stops at the first other character.
// 32-bit arithmetic that wraps; 0 when the text holds no number.
int32_t ParseScriptNumber(std::string_view text);

// The upper-cased, non-empty lines of the section `header` (":" + NAME, upper
// case) of a definition: from the line after the first line equal to it up to
// the next line that starts with ":". False when there is no such section.
bool ReadDefinitionSection(const platform::StringList& definition, const std::string& header,
                           std::vector<std::string>& lines);

}  // namespace koru::resources
