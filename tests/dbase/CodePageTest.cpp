/*
 * Checks dbase::CodePage, which converts text between a code page's bytes and UTF-8 and measures
 * its encoded length, along with the static mappings from language-driver bytes and CPG texts to
 * code-page numbers. Each conversion test builds a CodePage from a number and round-trips text
 * through toUtf8 and fromUtf8. Failures take three forms: fromUtf8 returns false and names the
 * offending character, byteLength returns -1, and bytes that cannot be decoded turn into U+FFFD.
 */
#include "dbase/codec/CodePage.h"
#include "dbase/codec/DbaseError.h"

#include <gtest/gtest.h>

using dbase::CodePage;

namespace {

TEST(CodePage, GbkConvertsBothWays)
{
    const CodePage gbk(936);
    const std::string bytes = "\xB8\xD6\xB9\xDC" "A" "\xA1\xA1"; // 钢管A and an ideographic space
    EXPECT_EQ(gbk.toUtf8(bytes), "钢管A\u3000");
    std::string out;
    ASSERT_TRUE(gbk.fromUtf8("钢管A\u3000", out));
    EXPECT_EQ(out, bytes);
    // Six Chinese characters take two bytes each in GBK, 12 in all; a space and one character give
    // 1 + 2 = 3.
    EXPECT_EQ(gbk.byteLength("云岫商贸集团"), 12);
    EXPECT_EQ(gbk.byteLength(" 元"), 3);
    ASSERT_TRUE(gbk.fromUtf8(" 元", out));
    EXPECT_EQ(out, "\x20\xD4\xAA");
}

TEST(CodePage, EveryGbkDoubleByteCharacterRoundTrips)
{
    const CodePage gbk(936);
    std::string utf8, back;
    int checked = 0;
    // Walks every lead byte 0x81 to 0xFE with every trail byte 0x40 to 0xFE except 0x7F. Pairs
    // that decode to U+FFFD are skipped; every other pair must encode back to the same two bytes.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            gbk.toUtf8(bytes, utf8);
            if (utf8.find("\uFFFD") != std::string::npos)
                continue; // a hole of the code page
            ASSERT_TRUE(gbk.fromUtf8(utf8, back)) << lead << " " << trail;
            ASSERT_EQ(back, bytes) << lead << " " << trail;
            ++checked;
        }
    EXPECT_GT(checked, 21000); // GBK defines 21886 double-byte characters
}

TEST(CodePage, ACharacterTheCodePageLacksIsNamed)
{
    std::string out, bad;
    // The third argument receives the character that cannot be encoded.
    EXPECT_FALSE(CodePage(936).fromUtf8("ab😀c", out, &bad));
    EXPECT_EQ(bad, "😀");
    EXPECT_FALSE(CodePage(1252).fromUtf8("x钢", out, &bad));
    EXPECT_EQ(bad, "钢");
    // byteLength gives -1 when any character is missing from the code page.
    EXPECT_EQ(CodePage(1252).byteLength("钢"), -1);
}

TEST(CodePage, BytesTheCodePageDoesNotDefineReadAsReplacement)
{
    const CodePage gbk(936);
    EXPECT_EQ(gbk.toUtf8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(gbk.toUtf8("\xB8"), "\uFFFD");          // a lead byte cut off at the end
    EXPECT_EQ(gbk.toUtf8("\xB8" "!"), "\uFFFD" "!");  // a lead byte before ASCII keeps the ASCII
    EXPECT_EQ(gbk.toUtf8("\xA1" "A"), "\uFFFD" "A");  // a pair GBK leaves undefined
}

TEST(CodePage, AsciiPassesUnchangedInEveryCodePage)
{
    const std::string ascii = "LD'0:01 \"%\\`";
    // ASCII text holding quotes, a colon, a percent sign, a backslash and a backquote must pass
    // through unchanged in each listed code page.
    for (int number : {936, 437, 850, 1252, 950, 932, 949, 65001}) {
        const CodePage cp(number);
        EXPECT_EQ(cp.number(), number);
        EXPECT_EQ(cp.toUtf8(ascii), ascii) << number;
        std::string out;
        EXPECT_TRUE(cp.fromUtf8(ascii, out)) << number;
        EXPECT_EQ(out, ascii) << number;
    }
}

TEST(CodePage, UnavailableCodePageIsRefused)
{
    // Numbers with no available code page, 0 included, throw DbaseError when the CodePage is
    // built.
    EXPECT_THROW(CodePage(12345), dbase::DbaseError);
    EXPECT_THROW(CodePage(0), dbase::DbaseError);
}

TEST(CodePage, LanguageDriverBytes)
{
    const std::pair<int, int> cases[] = {{0x7A, 936}, {0x4D, 936}, {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x57, 1252},
                                         {0x78, 950}, {0x4F, 950}, {0x7B, 932}, {0x13, 932}, {0x79, 949}, {0x4E, 949},
                                         {0x64, 852}, {0x65, 866}, {0xC8, 1250}, {0xC9, 1251}, {0x00, 0}, {0xFF, 0}};
    // Unknown driver bytes map to 0.
    for (auto [ldid, number] : cases)
        EXPECT_EQ(CodePage::fromLanguageDriver(static_cast<std::uint8_t>(ldid)), number) << ldid;
    // languageDriverFor gives one byte per number, and that byte maps back to the same number.
    // Where several bytes share a number, 936 gets 0x4D; a number with no driver byte, such as
    // 65001, gets 0.
    for (int number : {936, 437, 850, 1252, 950, 932, 949, 852, 866, 1250, 1251})
        EXPECT_EQ(CodePage::fromLanguageDriver(CodePage::languageDriverFor(number)), number) << number;
    EXPECT_EQ(CodePage::languageDriverFor(936), 0x4D);
    EXPECT_EQ(CodePage::languageDriverFor(65001), 0);
}

TEST(CodePage, CpgTexts)
{
    const std::pair<const char*, int> cases[] = {
        {"936", 936},  {"GBK", 936},    {"gb2312\r\n", 936}, {"CP936", 936},  {"UTF-8", 65001}, {"utf8\n", 65001},
        {"65001", 65001}, {"1252", 1252}, {"ANSI 1252", 1252}, {"windows-1252", 1252}, {"OEM 437", 437},
        {"Big5", 950}, {"", 0},         {"nonsense", 0},     {"99999", 0}};
    // Number texts, names, the CP, ANSI, OEM and windows- prefixes, lower case and trailing line
    // breaks are accepted. Unknown or unavailable texts give 0.
    for (auto [text, number] : cases)
        EXPECT_EQ(CodePage::fromCpgText(text), number) << text;
}

} // namespace
