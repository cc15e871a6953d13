/*
** ndf_write_marks.cpp -- record writers of the marks and placed items:
** dittos, symbol instances, dots (and the dots that name a detail or
** view), rectangles (and a view's clip frame), triangles, rivets, section
** arrows, multi-arrows, deltas and area fills.
*/
#include "ndf/driver/ndf_msg.h"
#include "ndf/driver/ndf_param.h"
#include "ndf/ndf_line.h"
#include "ndf/ndf_text.h"
#include "ndf/ndf_util.h"
#include "ndf/writer/ndf_write_int.h"

#include <cmath>
#include <cstring>
#include <string>

/* " " and a 5-column integer: the end of several continuation lines. */
static void ndf__PutLastInt(long v) {
  // The blank keeps the integer apart from the real before it, even when its digits fill all five
  // columns of the field.
  ndf__PutText(" ", 1);
  ndf__PutInt(v);
}

/* Trailing blanks and NULs off. */
static std::string ndf__Trimmed(const std::string &s) {
  // Walks back from the end, so leading and inner blanks stay: "AB C" followed by a blank and a
  // NUL gives "AB C", and a string of only blanks or NULs gives an empty one.
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == 0)) n--;
  return s.substr(0, n);
}

int ndf_WriteDitto(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  // Word 2 points to the placement (six words from k) and word 4 to the word that holds the
  // detail. ndf__Block answers 0 for an index that does not fit the buffer, so the fixed offsets
  // below need no checks of their own.
  long k = ndf__Block(2, 6), t = ndf__Block(4, 1);
  if (!k || !t) {
    ndf__Skip("no placement or detail in its words");
    return 1;
  }
  double x = ndf__Real(k), y = ndf__Real(k + 1), b = ndf__Real(k + 2);
  long pattern = ndf__Word(k + 4);
  int i = ndf__DetailIndex(ndf__Word(t));
  long number = 0;
  if (i >= 0) {
    // Numbers are 1-based and run on over the details the file already has: with detail_base 3,
    // the first detail of this list becomes 4. A detail not in the list is reported, and the ditto
    // is still written with number 0 and its angle unchanged.
    number = ndf_Writer.detail_base + i + 1;
    // The angle goes out relative to the detail's own direction: a ditto at pi/2 of a detail whose
    // direction is pi/2 gives 0, so its second point is (x + 1, y). Finding the direction may read
    // another detail, but into a separate buffer, so the words at k are still this ditto's
    // afterwards.
    b = ndf_NormaliseRadians(b - ndf__DetailDirection(i), -ndf_Settings.pi, ndf_Settings.pi);
  } else {
    ndf__Internal(340005);
  }
  if (pattern != 0) {
    static const char *const names[4] = {"Normal", "Filled", "45 degrees crosshatched",
                                         "135 degrees crosshatched"};
    // The record below has no field for the pattern, so a nonzero one is only reported: by name
    // for 1 to 3, otherwise by number, such as "Pattern 7".
    ndf_MessageArgs.texts[0] =
        pattern >= 0 && pattern < 4 ? names[pattern] : "Pattern " + std::to_string(pattern);
    ndf_ReportMessage("040210");
  }
  *mask = 63;
  // The angle is written as a second point one unit away from the placement, not as a number.
  const double p[2] = {x, y}, q[2] = {x + cos(b), y + sin(b)};
  if (ndf__Reals("DITTO", 2, p) || ndf__Reals("", 2, q)) return 1;
  ndf__Start("");
  ndf__PutInt(number);
  ndf__PutText(" ", 1);
  ndf__PutReal(ndf__Real(k + 3));
  ndf__PutLastInt(ndf__Word(k + 5));
  return ndf__End();
}

int ndf_WriteSymbol(int32_t element, int32_t, int *mask, const float *view, int32_t container) {
  ndf_WriterState &w = ndf_Writer;
  *mask = 0;
  // Six placement words are needed from word 2 and two identifying words from word 4; both blocks
  // are checked before the first line goes out, so a skipped symbol leaves no partial record.
  long k = ndf__Block(2, 6), s = ndf__Block(4, 2);
  if (!k || !s) {
    ndf__Skip("no placement or symbol in its words");
    return 1;
  }
  double a = ndf__Real(k + 2);
  *mask = 15;
  ndf__Start("SYMBOL");
  ndf__PutInt(ndf__Word(s));
  ndf__PutInt(ndf__Word(s + 1));
  if (ndf__End()) return 1;
  const double p[2] = {ndf__Real(k), ndf__Real(k + 1)}, d[2] = {cos(a), sin(a)};
  if (ndf__Reals("", 2, p) || ndf__Reals("", 2, d)) return 1;
  ndf__Start("");
  // The size is divided by the scale of the current detail or view: 2.0 in a view of scale 0.5 is
  // written as 4.0. In a detail the scale is 1.0 and the value stays as it is.
  ndf__PutReal(ndf__Real(k + 3) * ndf_SafeReciprocal(w.scale));
  ndf__PutText(" ", 1);
  ndf__PutInt(ndf__Word(k + 5));
  ndf__PutInt(ndf__Word(k + 4));
  if (ndf__End()) return 1;
  // From here the SYMBOL record is complete. Without symbol transfer, or at the depth limit, the
  // symbol counts as written and just is not exploded.
  if (!ndf_Settings.symbol_transfer || !ndf__MayExplode()) return 0;
  int slot = -1;
  // A failed explosion returns 1 although the record lines are already out, and leaves new_stack,
  // explode and mark as they were. On success the slot of the new stack is handed over through
  // new_stack.
  if (ndf_ExplodeSymbol(element, container, view, &slot) != 0) {
    ndf_ReportMessage("040110");
    return 1;
  }
  w.new_stack = slot;
  w.explode = 1;
  w.mark = 2;
  return 0;
}

int ndf_WriteDot(int32_t element, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 4);
  if (!k) {
    ndf__Skip("no dot in its words");
    return 1;
  }
  double x = ndf__Real(k), y = ndf__Real(k + 1);
  std::string text;
  // Both tests must hold: the dot lies within the fine tolerance of the origin and carries an
  // internal attribute. A dot elsewhere is written as a normal record even if it has one, and its
  // attribute is not read here.
  if (std::fabs(x) < ndf_Settings.fine_tolerance && std::fabs(y) < ndf_Settings.fine_tolerance &&
      ndf__InternalAttribute(element, &text)) {
    /* A dot that names its detail or view: no record of its own. */
    text = ndf__Trimmed(text);
    // At most 16 bytes are kept. A blank text leaves the earlier name in place, and the dot still
    // gets no record.
    if (!text.empty()) ndf_Writer.name = text.substr(0, 16);
    return 0;
  }
  *mask = 15;
  const double p[2] = {x, y};
  if (ndf__Reals("DOT", 2, p)) return 1;
  ndf__Start("");
  ndf__PutReal(ndf__Real(k + 2));
  ndf__PutLastInt(ndf__Word(k + 3));
  return ndf__End();
}

int ndf_WriteRectangle(int32_t element, int32_t, int *mask, const float *, int32_t container) {
  ndf_WriterState &w = ndf_Writer;
  *mask = 0;
  long k = ndf__Block(2, 6);
  if (!k) {
    ndf__Skip("no rectangle in its words");
    return 1;
  }
  double cx = ndf__Real(k), cy = ndf__Real(k + 1);
  // The words hold full width and height, the record half of each: 10 by 6 is written as 5 and 3
  // about the centre.
  double hw = ndf__Real(k + 2) * 0.5, hh = ndf__Real(k + 3) * 0.5;
  std::string text;
  // Views only: a rectangle with an internal attribute gets no record there, whatever its text
  // says; only "CLIP FRAME" also sets the frame. In a detail the attribute is not looked at.
  if (container > 0 && ndf__InternalAttribute(element, &text)) {
    if (ndf__Trimmed(text) == "CLIP FRAME") {
      const double c1[2] = {cx - hw, cy - hh}, c2[2] = {cx + hw, cy + hh};
      double m1[2], m2[2];
      // Both corners must map into the view before the frame is touched, so a failure leaves the
      // earlier frame whole.
      if (ZV_butr2d(2, NDF_SPACE, container, c1, m1, 50930) == 0 &&
          ZV_butr2d(2, NDF_SPACE, container, c2, m2, 50930) == 0) {
        // The frame is kept in the order x1 x2 y2 y1, so the upper corner's y comes before the
        // lower one's.
        w.frame[0] = m1[0];
        w.frame[1] = m2[0];
        w.frame[2] = m2[1];
        w.frame[3] = m1[1];
      } else {
        ndf__Internal(50930);
      }
    }
    return 0;
  }
  *mask = 15;
  const double c[2] = {cx, cy};
  if (ndf__Reals("RECTANGLE", 2, c)) return 1;
  ndf__Start("");
  ndf__PutReal(hw);
  ndf__PutNextReal(hh);
  ndf__PutLastInt(ndf__Word(k + 5));
  return ndf__End();
}

int ndf_WriteTriangle(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 6);
  if (!k) {
    ndf__Skip("no triangle in its words");
    return 1;
  }
  double x = ndf__Real(k), y = ndf__Real(k + 1), size = ndf__Real(k + 2), a = ndf__Real(k + 3);
  // With this word at 1 the direction is turned back by 60 degrees: size 10 and angle pi/3 then
  // give the second point (x + 10, y).
  if (ndf__Word(k + 5) == 1) a -= ndf_Settings.pi / 3;
  *mask = 15;
  const double p[2] = {x, y};
  if (ndf__Reals("TRIANGLE", 2, p)) return 1;
  ndf__Start("");
  ndf__PutReal(x + size * cos(a));
  ndf__PutNextReal(y + size * sin(a));
  ndf__PutLastInt(ndf__Word(k + 4));
  return ndf__End();
}

int ndf_WriteRivet(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 4);
  if (!k) {
    ndf__Skip("no rivet in its words");
    return 1;
  }
  double a = ndf__Real(k + 3);
  *mask = 15;
  // The rivet's angle becomes a unit vector, followed on the same line by the value from word k +
  // 2.
  const double p[2] = {ndf__Real(k), ndf__Real(k + 1)}, d[3] = {cos(a), sin(a), ndf__Real(k + 2)};
  if (ndf__Reals("RIVET", 2, p)) return 1;
  return ndf__Reals("", 3, d);
}

int ndf_WriteSectionArrow(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 8);
  if (!k) {
    ndf__Skip("no section arrow in its words");
    return 1;
  }
  double x = ndf__Real(k + 6), y = ndf__Real(k + 7), l = ndf__Real(k + 2), a = ndf__Real(k + 4);
  *mask = 15;
  // Start and end point, the end found from length and angle: (5, 5) with length 10 and angle 0
  // gives 5 5 15 5.
  const double v[4] = {x, y, x + l * cos(a), y + l * sin(a)};
  return ndf__Reals("SARROW", 4, v);
}

int ndf_WriteMultiArrow(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 2);
  long n = k ? ndf__Word(k) : -1;
  // Arrow j uses words k + 4j + 2 to k + 4j + 5, so the last one ends at k + 4n + 1, which must
  // not pass the buffer. Checking n first also keeps the count line from promising arrows that
  // cannot follow.
  if (!k || n < 0 || n > (ZV_MAX_ELEMENT_WORDS - k - 1) / 4) {
    ndf__Skip("its arrow count does not fit its words");
    return 1;
  }
  *mask = 47;
  // Sets the line type attribute to 1, whatever the element itself has.
  ndf_Writer.fields[3] = 1;
  ndf__Start("MARROW");
  ndf__PutInt(n);
  if (ndf__End()) return 1;
  for (long j = 0; j < n; j++) {
    double v[4];
    for (int i = 0; i < 4; i++) v[i] = ndf__Real(k + 4 * j + 2 + i);
    if (ndf__Reals("", 4, v)) return 1;
  }
  return 0;
}

int ndf_WriteDelta(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long k = ndf__Block(2, 2);
  if (!k) {
    ndf__Skip("no position in its words");
    return 1;
  }
  ndf_TextBlock tb;
  std::string text;
  // A missing or unfitting text block is no reason to skip: the text stays empty and the delta is
  // written with count 0.
  if (ndf__TextBlockOf(ndf_Writer.data, ndf__Word(5), &tb)) ndf__EncodeBlock(tb, &text);
  /* The text follows on the count's line: what does not fit it is cut, in
  ** whole characters. */
  const size_t room = NDF_LINE_MAX - NDF_KEYWORD_WIDTH - NDF_INT_WIDTH - 1;
  if (text.size() > room) {
    ndf_ReportMessage("040310");
    if (tb.code_set == 1) {
      text.resize(room);
    } else {
      ndf_TextBlock cut = tb;
      // Double-byte text is shortened in its source bytes and encoded anew each time, as cutting
      // the encoded form could split a character. An odd last byte is dropped first so that each
      // step removes one whole character.
      cut.count -= cut.count % 2;
      while (text.size() > room && cut.count > 0) {
        cut.count -= 2;
        ndf__EncodeBlock(cut, &text);
      }
    }
  }
  *mask = 15;
  const double p[2] = {ndf__Real(k), ndf__Real(k + 1)};
  if (ndf__Reals("DELTA", 2, p)) return 1;
  ndf__Start("");
  ndf__PutInt((long)text.size());
  ndf__PutText(" ", 1);
  ndf__PutText(text.data(), text.size());
  return ndf__End();
}

int ndf_WriteAreafill(int32_t, int32_t, int *mask, const float *, int32_t) {
  *mask = 0;
  long h = ndf__Block(4, 10), k = ndf__Block(2, 2);
  long n = k ? ndf__Word(k + 1) : -1;
  if (!h || !k || n < 0 || n > ZV_MAX_ELEMENT_WORDS - k - 1) {
    ndf__Skip("its pattern or polygon count does not fit its words");
    return 1;
  }
  /* Every polygon is checked before the first line is written. */
  for (long i = 1; i <= n; i++) {
    // A polygon at q has its point count c in word q + 1 and its points in words q + 2 to q + 2c +
    // 1; with q = 50 and c = 3 these are words 52 to 57. The limits here let the writing loop
    // below read them without checks.
    long q = ndf__Word(k + 1 + i), c = q >= 2 ? ndf__Word(q + 1) : -1;
    if (q < 2 || q > ZV_MAX_ELEMENT_WORDS - 1 || c < 0 || c > (ZV_MAX_ELEMENT_WORDS - q - 1) / 2) {
      ndf__Skip("a polygon does not fit its words");
      return 1;
    }
  }
  char name[8];
  int32_t w2[2] = {ndf__Word(h), ndf__Word(h + 1)};
  // The pattern name is eight characters packed in two words, copied byte for byte; NULs become
  // blanks so that the comparison with "HATCH " also matches a name padded with NULs.
  memcpy(name, w2, 8);
  for (char &c : name)
    if (c == 0) c = ' ';
  double angle = ndf__Real(h + 7);
  // Only HATCH is turned by 45 degrees: a stored angle of 0 is written as 45, since the record
  // takes degrees.
  if (memcmp(name, "HATCH ", 6) == 0) angle += ndf_Settings.pi / 4;
  *mask = 15;
  ndf__Start("AREAFILL");
  ndf_PutString(&ndf_OutLine, name, 6, 8, 1);
  ndf__PutInt(n);
  ndf__PutInt(ndf__Word(k));
  if (ndf__End()) return 1;
  const double v[5] = {ndf__Real(h + 5), ndf__Real(h + 6), ndf_RadToDeg(angle), ndf__Real(h + 8),
                       ndf__Real(h + 9)};
  if (ndf__Reals("", 5, v)) return 1;
  for (long i = 1; i <= n; i++) {
    long q = ndf__Word(k + 1 + i), c = ndf__Word(q + 1);
    ndf__Start("");
    ndf__PutInt(c);
    if (ndf__End()) return 1;
    for (long j = 1; j <= c; j++) {
      const double p[2] = {ndf__Real(q + 2 * j), ndf__Real(q + 2 * j + 1)};
      if (ndf__Reals("", 2, p)) return 1;
    }
  }
  return 0;
}
