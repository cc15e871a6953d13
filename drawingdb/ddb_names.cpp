/*
** ddb_names.cpp -- names as drawing files write them: characters of
** several bytes, texts cut at a character's end, and the names of one kind
** kept apart where a name field cannot hold them whole.
*/
#include <cctype>
#include <cstdio>
#include <cstring>

#include "drawingdb/ddb.h"
#include "drawingdb/ddb_names.h"

size_t txl_CharLength(const char *text, size_t n, size_t at)
{
  auto hex = [text, n, at](size_t from, size_t count) {
    if (at + from + count > n) return false;
    for (size_t i = at + from; i < at + from + count; i++)
      if (!isxdigit((unsigned char)text[i])) return false;
    return true;
  };
  const unsigned char c = (unsigned char)text[at];
  if (c == '\\' && at + 3 <= n && text[at + 1] == 'U' && text[at + 2] == '+' && hex(3, 4)) return 7;
  if (c == '\\' && at + 4 <= n && text[at + 1] == 'M' && text[at + 2] == '+' && text[at + 3] >= '1' &&
      text[at + 3] <= '5' && hex(4, 4))
    return 8;
  const size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
  if (len == 1 || at + len > n) return 1;
  for (size_t i = at + 1; i < at + len; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) return 1;
  return len;
}

size_t txl_CutLength(const char *text, size_t n, size_t room)
{
  if (n <= room) return n;
  size_t at = 0;
  for (;;) {
    const size_t next = at + txl_CharLength(text, n, at);
    if (next > room) return at;
    at = next;
  }
}

size_t txl_WholeLength(const char *text, size_t n)
{
  /* An escape is 7 bytes (\U+XXXX) or 8 (\M+nXXXX): one begun in the
  ** last 7 is cut when what follows its backslash is the start of one. */
  for (size_t at = n > 7 ? n - 7 : 0; at < n; at++) {
    if (text[at] != '\\') continue;
    const size_t tail = n - at;
    bool begun = tail < 2 || text[at + 1] == 'U' || text[at + 1] == 'M';
    const bool two = tail >= 2 && text[at + 1] == 'M';
    if (begun && tail >= 3) begun = text[at + 2] == '+';
    for (size_t i = 3; begun && i < tail; i++) {
      const char c = text[at + i];
      begun = two && i == 3 ? c >= '1' && c <= '5' : isxdigit((unsigned char)c) != 0;
    }
    if (begun && tail < (two ? 8u : 7u)) return at;
  }
  return n;
}

void txl_KeepName(txl_NameKeeper *k, const char *text, size_t n, char *field, std::string *agrees)
{
  agrees->clear();
  const size_t room = TXL_NAME_LEN - 1;
  if (n < TXL_NAME_LOOKUP_MIN) {
    memcpy(field, text, n);
    field[n] = '\0';
    return;
  }
  std::string written(text, n);
  auto it = k->kept.find(written);
  if (it == k->kept.end()) {
    std::string name(text, txl_CutLength(text, n, room));
    auto taken = k->holder.find(name);
    if (taken != k->holder.end()) {
      *agrees = taken->second;
      for (int i = 2;; i++) {
        char suffix[16];
        const size_t len = (size_t)snprintf(suffix, sizeof suffix, "~%d", i);
        name.assign(text, txl_CutLength(text, n, room - len));
        name.append(suffix, len);
        if (!k->holder.count(name)) break;
      }
    }
    k->holder.emplace(name, written);
    it = k->kept.emplace(std::move(written), std::move(name)).first;
  }
  memcpy(field, it->second.data(), it->second.size());
  field[it->second.size()] = '\0';
}
