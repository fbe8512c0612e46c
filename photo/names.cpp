/*
 * Scans once for the last path part, cuts it at its last dot and lowers the result, so the
 * extension list can be matched by plain equality.
 */
#include "names.h"

#include <cstring>

namespace pixolt {

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

}  // namespace

std::string extensionOf(const char *fileName) {
    const char *part = fileName;
    // A trailing separator leaves part at the terminating null: "a.rgb/" gives "".
    for (const char *p = fileName; *p != '\0'; ++p)
        if (isSeparator(*p)) part = p + 1;
    const char *dot = std::strrchr(part, '.');
    if (dot == nullptr || dot == part) return {};
    // The dot stays in: "x." gives ".", not "".
    std::string ext(dot);
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool hasSgiExtension(const char *fileName) {
    const std::string ext = extensionOf(fileName);
    for (const char *sgi : kSgiExtensions)
        if (ext == sgi) return true;
    return false;
}

}  // namespace pixolt
