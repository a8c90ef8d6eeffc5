#pragma once
// An HTML page laid out on A4 paper by Qt's text layout and written as a PDF file, as many pages
// as the page needs. Needs a QGuiApplication (the offscreen platform will do).
#include <string>

namespace pondix {

// False when the file cannot be written.
bool WriteHtmlAsPdf(const std::string& html, const std::string& path);

} // namespace pondix
