// The base package's base64: validation, decoding across calls and white
// space, encoding in lines of 76 whatever the pieces it is given.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "../../base/base64.h"

namespace {

bool valid(const std::string &text) {
    return base64IsValid(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

// Decodes in pieces of `piece` bytes, as ReadBytes is called.
std::string decode(const std::string &text, size_t piece) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    Base64Decoder decoder{p, p + text.size()};
    std::string out;
    std::vector<unsigned char> buffer(piece);
    size_t n;
    while ((n = decoder.read(buffer.data(), piece)) > 0) out.append(buffer.begin(), buffer.begin() + n);
    return out;
}

std::string encode(const std::string &bytes, size_t piece) {
    Base64Encoder encoder;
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

TEST(Base64, Validation) {
    const std::pair<const char *, bool> cases[] = {
        {"", true},           {"QUJD", true},        {"QUI=", true},       {"QQ==", true},
        {"QQ", true},         {"QUI", true},         {"Q", false},         {"QUJDR", false},
        {"QQ===", false},     {"QQ==QQ==", false},   {"QU JD\n\tRA==\r\n", true},
        {"QUJD!", false},     {"\x01\xDA", false},   {"=QUJ", false},
    };
    for (const auto &[text, want] : cases) EXPECT_EQ(valid(text), want) << text;
}

TEST(Base64, DecodesInAnyPiecesAcrossWhiteSpace) {
    const std::string text = "SGVs bG8s\nIHdv\r\ncmxk IQ==";
    for (size_t piece : {1u, 2u, 3u, 5u, 4096u}) EXPECT_EQ(decode(text, piece), "Hello, world!") << piece;
    EXPECT_EQ(decode("QUI", 7), "AB");
}

TEST(Base64, EncodesInLinesOf76WhateverThePieces) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>(i * 7));
    const std::string whole = encode(bytes, bytes.size());
    for (size_t piece : {1u, 2u, 3u, 4u, 57u, 2048u}) EXPECT_EQ(encode(bytes, piece), whole) << piece;
    size_t longest = 0, start = 0;
    for (size_t i = 0; i <= whole.size(); ++i)
        if (i == whole.size() || whole[i] == '\n') longest = std::max(longest, i - start), start = i + 1;
    EXPECT_EQ(longest, 76u);
    EXPECT_EQ(decode(whole, 100), bytes);
    EXPECT_EQ(encode("A", 1), "QQ==");
    EXPECT_EQ(encode("AB", 1), "QUI=");
    EXPECT_EQ(encode("", 1), "");
}
