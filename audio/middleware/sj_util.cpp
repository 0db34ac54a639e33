/*
 * Splits chunks in two, and writes, reads and searches tagged blocks laid end to end, each a
 * fixed-size header followed by its content. The header holds a name of up to seven characters
 * and, from byte 8, the content length as seven hexadecimal digits. The writer and both readers
 * depend on that layout, so it must change in all of them together. No state is kept between
 * calls.
 */
#include <cstdio>
#include <cstring>

#include "audio/middleware/sj.h"

namespace {

constexpr s32 kNameLen = 7;
constexpr s32 kLenDigits = 7;
constexpr s32 kMaxContent = 0xFFFFFFF;  // what 7 hexadecimal digits can count

// The content length of a header, or -1 when its digits are not hexadecimal.
s32 sjtag_ContentLen(const u8* hdr) {
  s32 v = 0;
  for (s32 i = 0; i < kLenDigits; i++) {
    u8 c = hdr[8 + i];
    s32 d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    // The most significant digit comes first: "000012c" passes through 1 and 18 to reach 300.
    v = v * 16 + d;
  }
  return v;
}

// Names are equal when their first seven characters are, which matches the cut SJ_MakeTag applies
// to longer ones.
bool sjtag_NameIs(const u8* hdr, const char* name) {
  return std::strncmp(reinterpret_cast<const char*>(hdr), name, kNameLen) == 0;
}

}  // namespace

void SJ_SplitChunk(const SJ_CK* ck, s32 nbyte, SJ_CK* first, SJ_CK* rest) {
  // The input is copied first, so first or rest may be the same object as ck. Splitting 10 bytes
  // at 4 gives 4 and 6.
  SJ_CK in = ck ? *ck : SJ_CK{nullptr, 0};
  if (in.len < 0) in.len = 0;
  s32 n = nbyte < 0 ? 0 : (nbyte < in.len ? nbyte : in.len);
  if (first) *first = SJ_CK{in.data, n};
  if (rest) *rest = in.len - n > 0 ? SJ_CK{in.data + n, in.len - n} : SJ_CK{nullptr, 0};
}

void SJ_MakeTag(SJ_CK* ck, const char* name) {
  if (ck == nullptr || ck->data == nullptr || ck->len < SJ_TAG_HDR_SIZE || name == nullptr) return;
  s32 content = ck->len - SJ_TAG_HDR_SIZE;
  if (content > kMaxContent) return;
  // Clears the content as well as the header; the zeros also pad a short name.
  std::memset(ck->data, 0, (size_t)ck->len);
  std::strncpy(reinterpret_cast<char*>(ck->data), name, kNameLen);
  char digits[kLenDigits + 1];
  std::snprintf(digits, sizeof digits, "%07x", (unsigned)content);
  std::memcpy(ck->data + 8, digits, kLenDigits);
}

void SJ_GetTagContent(const SJ_CK* ck, SJ_CK* out) {
  if (out == nullptr) return;
  *out = SJ_CK{nullptr, 0};
  if (ck == nullptr || ck->data == nullptr || ck->len < SJ_TAG_HDR_SIZE) return;
  s32 len = sjtag_ContentLen(ck->data);
  if (len < 0 || len > ck->len - SJ_TAG_HDR_SIZE) return;
  *out = SJ_CK{ck->data + SJ_TAG_HDR_SIZE, len};
}

void SJ_SearchTag(const SJ_CK* ck, const char* name, const char* end_name, SJ_CK* out) {
  if (out == nullptr) return;
  *out = SJ_CK{nullptr, 0};
  if (ck == nullptr || ck->data == nullptr || name == nullptr) return;
  s32 pos = 0;
  while (ck->len - pos >= SJ_TAG_HDR_SIZE) {
    const u8* hdr = ck->data + pos;
    s32 len = sjtag_ContentLen(hdr);
    // The next header is located from this length, so a malformed or overlong one ends the search
    // with out empty.
    if (len < 0 || len > ck->len - pos - SJ_TAG_HDR_SIZE) return;
    if (end_name && sjtag_NameIs(hdr, end_name)) return;
    if (sjtag_NameIs(hdr, name)) {
      *out = SJ_CK{ck->data + pos + SJ_TAG_HDR_SIZE, len};
      return;
    }
    pos += SJ_TAG_HDR_SIZE + len;
  }
}
