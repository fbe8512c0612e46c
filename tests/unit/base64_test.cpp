// The base package's base64: where it may start, decoding across calls and
// white space up to the padding or a character it does not have, encoding in
// lines of 76 whatever the pieces it is given.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "../../base/base64.h"

using namespace pixolt;

namespace {

bool mayStart(const std::string &text) {
    return base64MayStart(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

struct Decoded {
    std::string bytes;
    bool invalid;
};

// Decodes in pieces of `piece` bytes, as ReadBytes is called.
Decoded decodeAll(const std::string &text, size_t piece, const Base64Path *path = nullptr) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    Base64Decoder decoder{p, p + text.size()};
    decoder.path = path;
    std::string out;
    std::vector<unsigned char> buffer(piece);
    size_t n;
    while ((n = decoder.read(buffer.data(), piece)) > 0) out.append(buffer.begin(), buffer.begin() + n);
    return {out, decoder.invalid};
}

std::string decode(const std::string &text, size_t piece) { return decodeAll(text, piece).bytes; }

std::string encode(const std::string &bytes, size_t piece, const Base64Path *path = nullptr) {
    Base64Encoder encoder;
    encoder.path = path;
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        std::vector<char> room(Base64Encoder::maxOutput(n));
        out.append(room.data(), encoder.write(reinterpret_cast<const unsigned char *>(bytes.data() + at), n, room.data()));
    }
    std::vector<char> room(Base64Encoder::maxOutput(0));
    out.append(room.data(), encoder.finish(room.data()));
    return out;
}

}  // namespace

TEST(Base64, MayStartLooksAtTheFirstCharacterOnly) {
    const std::pair<const char *, bool> cases[] = {
        {"", false},          {"QUJD", true},       {"  \n\tQ!!!", true},  {"!QUJD", false},
        {"\x01\xDA", false},  {"=QUJ", false},      {" \r\n ", false},    {"\x89PNG", false},
    };
    for (const auto &[text, want] : cases) EXPECT_EQ(mayStart(text), want) << text;
}

TEST(Base64, StopsAtPaddingAndAtCharactersItDoesNotHave) {
    struct Case {
        const char *text;
        std::string bytes;
        bool invalid;
    };
    // Bits that do not fill a byte are dropped: QUI carries 18 bits, which give A and B and leave
    // two over. In the same way QU before the bad \x80 still yields A, while the lone R before
    // \x01 yields nothing. Text that ends without padding is not invalid.
    const Case cases[] = {
        {"QUJD", "ABC", false},        {"QUI=", "AB", false},        {"QUI", "AB", false},
        {"QU JD\n\tRA==\r\n", "ABCD", false},
        {"QQ==QUJD", "A", false},      // what follows the padding is not read
        {"QUJD!QUJD", "ABC", true},    {"QU\x80JD", "A", true},       {"QUJDR\x01", "ABC", true},
    };
    for (const Case &c : cases) {
        // Pieces of 1 and 2 split the three bytes that four characters give, so the decoder must
        // carry the rest into the next call; 4096 takes each text at once.
        for (size_t piece : {1u, 2u, 4096u}) {
            const Decoded d = decodeAll(c.text, piece);
            EXPECT_EQ(d.bytes, c.bytes) << c.text << " in pieces of " << piece;
            EXPECT_EQ(d.invalid, c.invalid) << c.text << " in pieces of " << piece;
        }
    }
}

TEST(Base64, DecodesInAnyPiecesAcrossWhiteSpace) {
    const std::string text = "SGVs bG8s\nIHdv\r\ncmxk IQ==";
    for (size_t piece : {1u, 2u, 3u, 5u, 4096u}) EXPECT_EQ(decode(text, piece), "Hello, world!") << piece;
    EXPECT_EQ(decode("QUI", 7), "AB");
}

TEST(Base64, EncodesInLinesOf76WhateverThePieces) {
    std::string bytes;
    // As 7 is odd, the first 256 steps already produce every byte value. 1000 bytes are 333 groups
    // of three and one byte over, so the end is padded too.
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
    const std::string whole = encode(bytes, bytes.size());
    // 57 bytes make exactly one line of 76 characters, 1, 2 and 4 cut across the groups of three,
    // and 2048 exceeds the input.
    for (size_t piece : {1u, 2u, 3u, 4u, 57u, 2048u}) EXPECT_EQ(encode(bytes, piece), whole) << piece;
    size_t longest = 0, start = 0;
    // Running i up to the size itself also measures a last line that has no newline after it.
    for (size_t i = 0; i <= whole.size(); ++i)
        if (i == whole.size() || whole[i] == '\n') longest = std::max(longest, i - start), start = i + 1;
    // Equality also catches lines broken too early, which an upper limit would let through.
    EXPECT_EQ(longest, 76u);
    EXPECT_EQ(decode(whole, 100), bytes);
    EXPECT_EQ(encode("A", 1), "QQ==");
    EXPECT_EQ(encode("AB", 1), "QUI=");
    EXPECT_EQ(encode("", 1), "");
}

namespace {

std::string randomBytes(size_t n, std::mt19937 &rng) {
    std::string bytes(n, '\0');
    for (auto &b : bytes) b = static_cast<char>(rng());
    return bytes;
}

// The text with its line breaks taken out and put back every `line`
// characters (none for 0), `lineEnd` between lines.
std::string rewrapped(const std::string &text, size_t line, const std::string &lineEnd) {
    std::string symbols;
    for (char c : text)
        if (c != '\n') symbols.push_back(c);
    if (line == 0) return symbols;
    std::string out;
    for (size_t at = 0; at < symbols.size(); at += line) {
        if (at > 0) out += lineEnd;
        out += symbols.substr(at, line);
    }
    return out;
}

}  // namespace

// The vector forms against the portable one, the text of any bytes, in any
// pieces (so from any column), the same to the character.
TEST(Base64, EveryFormEncodesAsThePortableOne) {
    const auto paths = base64Paths();
    ASSERT_STREQ(paths.front().name, "portable");
    std::mt19937 rng(64);
    for (const size_t n : {0u, 1u, 455u, 456u, 459u, 460u, 461u, 533u, 916u, 5000u, 100000u}) {
        const std::string bytes = randomBytes(n, rng);
        const std::string want = encode(bytes, std::max<size_t>(n, 1), &paths.front());
        for (const auto &path : paths)
            for (const size_t piece : {1u, 7u, 460u, 2048u, 65536u})
                EXPECT_EQ(encode(bytes, piece, &path), want) << path.name << ", " << n << " bytes in pieces of " << piece;
        EXPECT_EQ(decode(want, 4096), bytes) << n;
    }
}

// Every form decodes what the portable one decodes, stops where it stops
// and says the same of the text: lines of any length, CR LF, spaces
// anywhere, padding inside, and any byte at any place of a vector's worth.
TEST(Base64, EveryFormDecodesAsThePortableOne) {
    const auto paths = base64Paths();
    std::mt19937 rng(46);
    std::vector<std::string> texts;
    for (const size_t n : {24u, 57u, 100u, 3000u, 20000u}) {
        const std::string text = encode(randomBytes(n, rng), n);
        for (const size_t line : {0u, 4u, 30u, 60u, 64u, 76u, 77u, 200u}) texts.push_back(rewrapped(text, line, "\n"));
        texts.push_back(rewrapped(text, 76, "\r\n"));
        std::string spaced = text;
        for (int k = 0; k < 20; ++k) spaced.insert(rng() % spaced.size(), 1, " \t\n"[rng() % 3]);
        texts.push_back(spaced);
        std::string padded = text;
        padded.insert(padded.size() / 2 / 4 * 4, "QQ==");
        texts.push_back(padded);
    }
    const std::string block = encode(randomBytes(60, rng), 60);  // 80 symbols, no line break
    for (size_t at = 0; at < 36; ++at)
        for (int c = 0; c < 256; ++c) {
            std::string t = block;
            t[at] = static_cast<char>(c);
            texts.push_back(t);
        }
    for (const std::string &text : texts) {
        const Decoded want = decodeAll(text, text.size() + 1, &paths.front());
        for (const auto &path : paths)
            for (const size_t piece : {1u, 31u, 32u, 33u, 100u, 4096u}) {
                const Decoded got = decodeAll(text, piece, &path);
                ASSERT_EQ(got.bytes, want.bytes) << path.name << " in pieces of " << piece << ": " << text.substr(0, 100);
                ASSERT_EQ(got.invalid, want.invalid) << path.name << " in pieces of " << piece;
            }
    }
}
