#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dbase {

// A single- or double-byte code page (936 GBK, 437, 850, 1252, 950, 932, 949, ...), converted
// with iconv. ASCII passes through without a call into iconv.
class CodePage {
public:
    // Throws DbaseError when the system cannot convert that code page.
    explicit CodePage(int number = 936);
    ~CodePage();
    CodePage(const CodePage&);
    CodePage& operator=(const CodePage&);

    int number() const;

    // Bytes of this code page to UTF-8; a byte sequence the code page does not define becomes
    // U+FFFD. The second form reuses out's storage.
    std::string toUtf8(std::string_view bytes) const;
    void toUtf8(std::string_view bytes, std::string& out) const;
    // The bytes themselves when they read the same in UTF-8 (ASCII, or a UTF-8 code page), else
    // their conversion, held in scratch.
    std::string_view toUtf8View(std::string_view bytes, std::string& scratch) const;

    // UTF-8 to bytes of this code page. Returns false when a character cannot be held;
    // *bad then receives that character (UTF-8).
    bool fromUtf8(std::string_view utf8, std::string& out, std::string* bad = nullptr) const;

    // Length in this code page's bytes; -1 when a character cannot be held.
    long byteLength(std::string_view utf8) const;

    // The code page that a header's language driver byte names; 0 when unknown.
    static int fromLanguageDriver(std::uint8_t ldid);
    // The code page named by a .cpg file's text ("936", "GBK", "UTF-8", "1252", ...); 0 when unknown.
    static int fromCpgText(std::string_view text);
    // The language driver byte that names a code page in a new table's header; 0 when none does.
    static std::uint8_t languageDriverFor(int codePage);

private:
    void convert(std::string_view bytes, std::string& out) const; // bytes beyond ASCII

    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace dbase
