/*
** ndf_check.h -- the tests' NDF checker: reads a neutral data file's text
** as the format gives it and lists every problem (header lines, keywords in
** columns 1-10, lines of at most 199 characters, every real and integer
** field in its columns (a number of five characters or more set off by a
** blank) and parseable, record line counts, text lines,
** attribute lines, ATTRIBUTE pairs, DETAIL/ENDDET and VIEW/ENDVIEW pairs,
** ENDEXP closing each exploded group, "END" last).  Header only and
** standard library only, so that every test that writes or reads an NDF
** file can run it.
*/
#ifndef ZV_NDF_TESTS_NDF_CHECK_H
#define ZV_NDF_TESTS_NDF_CHECK_H

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ndfcheck {

/* What the checker found besides the problems. */
struct Summary {
  // A model, detail or view is counted when it is entered, even if it then proves faulty. The
  // members of an exploded group count as records too.
  int models = 0, details = 0, views = 0, records = 0, groups = 0;
};

// Splits the text into lines when it is built, then walks them in Run with the one index at_,
// which the parsing methods share. Next returns a line and moves at_ past it; the loops look at
// lines_[at_] without moving when they only need its keyword. Problems are collected as text and
// do not throw the walk off by themselves. The order of control is Header, then Model, which calls
// Detail and View, which call Elements, Element and Record.
class Checker {
 public:
  explicit Checker(const std::string &text) { Split(text); }

  // Meant to be called once for each object: neither the problems nor the counts are reset at its
  // start.
  std::vector<std::string> Run(Summary *summary = nullptr) {
    if (lines_.empty()) {
      Fail("the file is empty");
      // This return comes before *summary is written, so the caller's values stay as they were.
      return problems_;
    }
    Header();
    // The problems Split found count towards the 20 as well, so a text with many overlong lines
    // may not be walked beyond its header.
    while (at_ < lines_.size() && problems_.size() < 20) {
      const std::string &l = lines_[at_];
      if (l == "END") {
        at_++;
        if (at_ != lines_.size()) Fail("lines after END");
        break;
      }
      if (Keyword(l) != "FILENAME") {
        Fail("expected FILENAME or END");
        break;
      }
      Model();
    }
    // Element moves at_ to the end after a bad record, so the last line itself is looked at before
    // END is called missing.
    if (at_ >= lines_.size() && (lines_.empty() || lines_.back() != "END")) Fail("no END line at the end");
    if (summary) *summary = sum_;
    return problems_;
  }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> problems_;
  size_t at_ = 0;
  Summary sum_;

  void Split(const std::string &text) {
    size_t p = 0;
    while (p < text.size()) {
      size_t e = text.find('\n', p);
      if (e == std::string::npos) {
        // The unfinished line is kept so that it is still parsed. A text that does end in a line
        // end gives no empty line after it: "A\nB\n" gives two lines.
        lines_.push_back(text.substr(p));
        problems_.push_back("the last line has no line end");
        break;
      }
      lines_.push_back(text.substr(p, e - p));
      p = e + 1;
    }
    for (size_t i = 0; i < lines_.size(); i++) {
      const std::string &l = lines_[i];
      if (l.size() > 199) problems_.push_back("line " + std::to_string(i + 1) + ": longer than 199");
      for (char c : l)
        if (c == '\r' || c == 0) {
          problems_.push_back("line " + std::to_string(i + 1) + ": CR or NUL inside");
          break;
        }
    }
  }

  // Quotes the line at at_, so a caller that has already taken the line through Next must step
  // back first.
  void Fail(const std::string &why) {
    std::string where = at_ < lines_.size() ? "line " + std::to_string(at_ + 1) + " \"" +
                                                  lines_[at_].substr(0, 60) + "\""
                                            : "end of file";
    problems_.push_back(where + ": " + why);
  }

  static std::string Keyword(const std::string &l) {
    std::string k = l.substr(0, 10);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    return k;
  }

  /* ---- fields ---- */

  struct Cursor {
    const std::string *l;
    size_t p;
    // The field methods only clear this flag and never set it again, so a caller can run through a
    // whole line and test once at the end with Done.
    bool ok;
  };

  // The number must reach the last of the 22 columns, as strtod has to stop at the end of the
  // field and a trailing blank would be left over.
  bool Real(Cursor &c, int precision = 6) {
    if (c.p + 22 > c.l->size()) return c.ok = false;
    std::string f = c.l->substr(c.p, 22);
    c.p += 22;
    size_t s = f.find_first_not_of(' ');
    if (s == std::string::npos) return c.ok = false;
    std::string num = f.substr(s);
    char *end = nullptr;
    errno = 0;
    double v = strtod(num.c_str(), &end);
    // An overflow makes strtod return an infinity, which is refused here together with a written
    // "inf" or "nan".
    if (*end || !std::isfinite(v)) return c.ok = false;
    // The digits between the point and the E are counted: in "1.234567E+00" the point is at 1 and
    // the E at 8, which gives 8 - 1 - 1 = 6.
    size_t dot = num.find('.'), e = num.find('E');
    if (dot == std::string::npos || e == std::string::npos || e - dot - 1 != (size_t)precision)
      return c.ok = false;
    return true;
  }
  /* An integer: right-aligned in 5 columns when it has at most four
  ** characters, else the number with a blank before it (its own, or the
  ** line's before the field; none right after the keyword field), so that
  ** it is a word of its own. */
  bool Int(Cursor &c, long *out = nullptr) {
    const std::string &l = *c.l;
    size_t b = 0;
    while (c.p + b < l.size() && l[c.p + b] == ' ') b++;
    size_t w = 0;
    if (c.p + b < l.size() && l[c.p + b] == '-') w++;
    while (c.p + b + w < l.size() && l[c.p + b + w] >= '0' && l[c.p + b + w] <= '9') w++;
    const bool set_off = b == 1 || (b == 0 && (c.p == 10 || (c.p > 0 && l[c.p - 1] == ' ')));
    // "   12" has b = 3 and w = 2, which makes the 5 columns. " 12345" has w = 5 and b = 1, so the
    // field takes 6 columns and the fields after it move right.
    const bool fits = w <= 4 ? b + w == 5 : set_off;
    // Refuses a field without digits, a minus sign alone included.
    if (w == 0 || (w == 1 && l[c.p + b] == '-') || !fits) return c.ok = false;
    long v = strtol(l.c_str() + c.p + b, nullptr, 10);
    c.p += b + w;
    if (out) *out = v;
    return true;
  }
  bool Lit(Cursor &c, const char *s) {
    size_t n = strlen(s);
    if (c.l->compare(c.p, n, s) != 0) return c.ok = false;
    c.p += n;
    return true;
  }
  // The whole line must be used up, so even one trailing blank too many fails.
  bool Done(Cursor &c) { return c.ok && c.p == c.l->size(); }

  // The pointer stays good for the whole run, since lines_ does not change after the constructor.
  const std::string *Next(const char *what) {
    if (at_ >= lines_.size()) {
      Fail(std::string("end of file inside ") + what);
      return nullptr;
    }
    return &lines_[at_++];
  }

  /* A line of n reals (kind 'r') or integers ('I') after the keyword field
  ** (a keyword, or 10 blanks), and a tail; *values receives integers. */
  bool Fields(const char *keyword, char kind, int n, int precision, std::vector<long> *values,
              const char *tail) {
    const std::string *l = Next(keyword);
    if (!l) return false;
    Cursor c{l, 0, true};
    std::string kw(keyword);
    // An empty keyword becomes ten blanks here, which is how a continuation line is asked for.
    kw.resize(10, ' ');
    Lit(c, kw.c_str());
    for (int i = 0; i < n; i++) {
      long v = 0;
      if (kind == 'I') {
        Int(c, &v);
        if (values) values->push_back(v);
        continue;
      }
      // The first real follows the keyword field directly and the others are set off by a blank,
      // so a line of two reals has 10 + 22 + 1 + 22 = 55 characters.
      if (i) Lit(c, " ");
      Real(c, precision);
    }
    Lit(c, tail);
    if (!Done(c)) {
      // Next has already passed the line: at_ goes back so that Fail quotes the right one, then
      // forward again so that a caller that carries on does not meet it twice.
      at_--;
      Fail("expected " + std::to_string(n) + (kind == 'I' ? " integers" : " reals") + " after \"" +
           keyword + "\"");
      at_++;
      return false;
    }
    return true;
  }
  bool Reals(const char *keyword, int n, int precision = 6) {
    return Fields(keyword, 'r', n, precision, nullptr, "");
  }
  bool Ints(const char *keyword, int n, std::vector<long> *values = nullptr, const char *tail = "") {
    return Fields(keyword, 'I', n, 0, values, tail);
  }

  bool TextLines(long length) {
    if (length < 0) {
      Fail("negative text length");
      return false;
    }
    // Only a part shorter than 120 ends the loop. A length of 250 needs parts of 120, 120 and 10;
    // 240 needs 120, 120 and a line of ten blanks alone; 0 needs just such a line.
    for (long done = 0;;) {
      const std::string *l = Next("text lines");
      if (!l) return false;
      long part = length - done < 120 ? length - done : 120;
      if (l->compare(0, 10, "          ") != 0 || (long)l->size() != 10 + part) {
        at_--;
        Fail("text line of the wrong length (" + std::to_string(part) + " expected)");
        at_++;
        return false;
      }
      done += part;
      if (part < 120) return true;
    }
  }

  /* ---- file parts ---- */

  void Header() {
    if (lines_[0] != "ZELVAR") Fail("first line is not ZELVAR");
    at_ = 1;
    if (at_ >= lines_.size() || lines_[at_] != "*NDFVER      3.0   ") {
      // at_ stays on this line, so Run goes on to judge it as the start of a model.
      Fail("no version line \"*NDFVER      3.0   \"");
      return;
    }
    at_++;
    for (int n = 1; at_ < lines_.size() && lines_[at_].compare(0, 8, "*DWGNAM(") == 0; n++, at_++) {
      char head[32];
      // The numbers must run from 1 without a gap. The third line begins "*DWGNAM(  3):  ", which
      // is 15 characters, and has 35 in all with its name.
      snprintf(head, sizeof head, "*DWGNAM(%3d):  ", n);
      if (lines_[at_].compare(0, strlen(head), head) != 0 || lines_[at_].size() != strlen(head) + 20)
        Fail("drawing-name line out of order or of the wrong length");
    }
  }

  void Model() {
    sum_.models++;
    // Run has already seen the FILENAME keyword here, so the line exists and only its length is
    // left to check.
    const std::string &f = lines_[at_++];
    if (f.size() != 80) Fail("FILENAME line is not 80 characters");
    const std::string *z = Next("model header");
    if (!z) return;
    if (Keyword(*z) != "ZVFILENAME" || z->size() != 30) {
      at_--;
      Fail("expected ZVFILENAME and a 20-character name");
      at_++;
    }
    if (!Reals("UNIT", 1)) return;
    bool views = false;
    while (at_ < lines_.size() && problems_.size() < 20) {
      std::string k = Keyword(lines_[at_]);
      if (k == "DETAIL") {
        // Details must all come before the first view; a late one is reported but still parsed, so
        // that the walk keeps its place.
        if (views) Fail("DETAIL after the first VIEW");
        Detail();
      } else if (k == "VIEW") {
        views = true;
        View();
      } else {
        // Any other keyword is left unconsumed for Run, which accepts only FILENAME or END there.
        return;
      }
    }
  }

  void Detail() {
    sum_.details++;
    std::vector<long> v;
    if (!Ints("DETAIL", 1, &v, "    1")) return;
    Elements("ENDDET");
    if (at_ >= lines_.size() || Keyword(lines_[at_]) != "ENDDET") {
      Fail("DETAIL without ENDDET");
      return;
    }
    // With 15 decimals a negative number such as -1.000000000000000E+00 fills all 22 columns.
    if (!Reals("ENDDET", 4, 15)) return;
    const std::string *l = Next("detail name line");
    if (!l) return;
    Cursor c{l, 0, true};
    long n = 0;
    Lit(c, "          ");
    Int(c, &n);
    Lit(c, " ");
    // Ten blanks, five columns of number, a blank and the 16 of the name make 32; the number must
    // repeat the one on the DETAIL line.
    if (!c.ok || l->size() != 32 || n != v[0]) {
      at_--;
      Fail("detail name line: number and a 16-column name expected");
      at_++;
    }
  }

  void View() {
    sum_.views++;
    const std::string *l = Next("VIEW");
    Cursor c{l, 0, true};
    long n = 0;
    Lit(c, "VIEW      ");
    Int(c, &n);
    Lit(c, " ");
    c.p += 2;
    Lit(c, "    2    0                 ");
    if (!Done(c)) {
      at_--;
      Fail("VIEW line not in its columns");
      at_++;
    }
    // A bad line ends the view at once. Model then finds a line that may be neither DETAIL nor
    // VIEW, so a second problem from Run can follow from the first.
    for (int i = 0; i < 6; i++)
      if (!Reals("", 3, 14)) return;
    if (!Reals("", 4, 14)) return;
    Elements("ENDVIEW");
    const std::string *e = Next("view");
    if (!e) return;
    Cursor d{e, 0, true};
    long m = -1;
    Lit(d, "ENDVIEW   ");
    Int(d, &m);
    Lit(d, " ");
    if (!d.ok || e->size() != 32 || m != n) {
      at_--;
      Fail("VIEW without its ENDVIEW line");
      at_++;
      return;
    }
    // The four reals after ENDVIEW belong to the view; left unread, they would make Model return
    // too early.
    Reals("", 4, 14);
  }

  /* Elements up to the line whose keyword is `end` (not consumed). */
  void Elements(const char *end) {
    while (at_ < lines_.size() && problems_.size() < 20) {
      std::string k = Keyword(lines_[at_]);
      if (k == end) return;
      // The line is reported but not consumed, so the caller looks for its own closing line at the
      // same place and may report it again.
      if (k == "DETAIL" || k == "VIEW" || k == "ENDDET" || k == "ENDVIEW" || k == "END" ||
          k == "FILENAME") {
        Fail(std::string("block not closed by ") + end);
        return;
      }
      Element(false);
    }
  }

  /* One element: its record, its attribute line, its ATTRIBUTE pairs and,
  ** at the top level, its exploded group. */
  void Element(bool grouped) {
    if (!Record()) {
      // The length of a record that failed is not known, so the start of the next one cannot be
      // found. Moving to the end stops the loops above; messages about a missing closing line may
      // follow from this.
      at_ = lines_.size();
      return;
    }
    sum_.records++;
    long mark = 0;
    // The attribute line is optional: without it the mark stays 0 and no group is expected. Its
    // sixth integer is the explosion mark.
    if (at_ < lines_.size() && lines_[at_].compare(0, 10, "          ") == 0) {
      std::vector<long> v;
      if (!Ints("", 6, &v)) return;
      mark = v[5];
      if (mark < 0 || mark > 2) Fail("explosion mark outside 0-2");
    }
    while (at_ < lines_.size() && Keyword(lines_[at_]) == "ATTRIBUTE") {
      if (grouped) Fail("ATTRIBUTE inside an exploded group");
      std::vector<long> v;
      if (!Ints("ATTRIBUTE", 2, &v)) return;
      const std::string *t = Next("ATTRIBUTE text");
      if (!t) return;
      // 189 characters of text after ten blanks make 199, the longest line Split accepts.
      if (t->compare(0, 10, "          ") != 0 || (long)t->size() != 10 + v[1] || v[1] > 189) {
        at_--;
        Fail("ATTRIBUTE text line does not have the given length");
        at_++;
      }
    }
    // A mark on a member of a group opens no group of its own, so the recursion goes only one
    // level deep.
    if (grouped || mark == 0) return;
    sum_.groups++;
    while (at_ < lines_.size() && problems_.size() < 20) {
      std::string k = Keyword(lines_[at_]);
      if (k == "ENDEXP") {
        if (lines_[at_] != "ENDEXP    ") Fail("ENDEXP is not \"ENDEXP    \"");
        at_++;
        return;
      }
      if (k == "ENDDET" || k == "ENDVIEW" || k == "END" || k == "DETAIL" || k == "VIEW") {
        Fail("exploded group not closed by ENDEXP");
        return;
      }
      Element(true);
    }
  }

  // Chooses the layout by keyword and consumes the lines of the record. The choice itself does not
  // move at_: each branch takes the keyword line again through Next and checks it in full.
  bool Record() {
    const std::string &l = lines_[at_];
    std::string k = Keyword(l);
    std::vector<long> v;
    if (k == "POINT") return Reals("POINT", 2);
    if (k == "LINE" || k == "SARROW" || k == "ARROW") return Reals(k.c_str(), 4);
    if (k == "CIRCLE") return Reals("CIRCLE", 3);
    if (k == "ARC") return Reals("ARC", 2) && Reals("", 2) && Reals("", 2);
    if (k == "ELLIPSE") return Reals("ELLIPSE", 2) && Reals("", 2) && Reals("", 2) && Reals("", 3);
    if (k == "SPLINE") {
      const std::string *h = Next("SPLINE");
      Cursor c{h, 0, true};
      long n = 0;
      Lit(c, "SPLINE    ");
      Int(c);
      // Of the header's integers only the second is kept, as it says how many lines of five reals
      // follow.
      Int(c, &n);
      Int(c);
      Int(c);
      Real(c);
      Lit(c, " ");
      Real(c);
      Int(c);
      Lit(c, " ");
      Real(c);
      if (!Done(c)) {
        at_--;
        Fail("SPLINE header not in its columns");
        return false;
      }
      for (long j = 0; j < n; j++)
        if (!Reals("", 5)) return false;
      return true;
    }
    if (k == "LIN_SPLINE" || k == "MULTILINE") {
      if (!Ints(k.c_str(), 1, &v)) return false;
      for (long j = 0; j < v[0]; j++)
        if (!Reals("", 2)) return false;
      return true;
    }
    if (k == "AXSD") {
      const std::string *h = Next("AXSD");
      Cursor c{h, 0, true};
      // The letter F stands directly after the keyword field, so the blank that Fields leaves out
      // before a first real is required here.
      Lit(c, "AXSD      F");
      for (int i = 0; i < 4; i++) {
        Lit(c, " ");
        Real(c);
      }
      if (!Done(c)) {
        at_--;
        Fail("AXSD line not in its columns");
        return false;
      }
      return Reals("", 2);
    }
    if (k == "DITTO") {
      if (!Reals("DITTO", 2) || !Reals("", 2)) return false;
      return Mixed("IrI");
    }
    if (k == "SYMBOL") {
      if (!Ints("SYMBOL", 2) || !Reals("", 2) || !Reals("", 2)) return false;
      return Mixed("rII");
    }
    if (k == "DOT") return Reals("DOT", 2) && Mixed("rI");
    if (k == "RECTANGLE" || k == "TRIANGLE") return Reals(k.c_str(), 2) && Mixed("rrI");
    if (k == "RIVET") return Reals("RIVET", 2) && Reals("", 3);
    if (k == "TEXT") {
      // The first of the seven integers is the text length that TextLines goes by.
      if (!Reals("TEXT", 4) || !Ints("", 7, &v, " DSSD") || !Reals("", 4)) return false;
      return TextLines(v[0]);
    }
    if (k == "NOTE") {
      if (!Ints("NOTE", 4)) return false;
      // From here a note carries the lines of a TEXT record, but its line of integers has no "
      // DSSD" at the end.
      if (!Mixed("rrI") || !Reals("", 4) || !Reals("TEXT", 4)) return false;
      if (!Ints("", 7, &v) || !Reals("", 4)) return false;
      return TextLines(v[0]);
    }
    if (k == "MARROW") {
      if (!Ints("MARROW", 1, &v)) return false;
      for (long j = 0; j < v[0]; j++)
        if (!Reals("", 4)) return false;
      return true;
    }
    if (k == "DELTA") {
      if (!Reals("DELTA", 2)) return false;
      const std::string *t = Next("DELTA");
      if (!t) return false;
      Cursor c{t, 0, true};
      long n = -1;
      Lit(c, "          ");
      Int(c, &n);
      Lit(c, " ");
      // Ten blanks, five columns for the count and a blank make the 16 characters before the text,
      // for a count of up to four digits.
      if (!c.ok || (long)t->size() != 16 + n) {
        at_--;
        Fail("DELTA text line does not have the given length");
        return false;
      }
      return true;
    }
    if (k == "AREAFILL") {
      const std::string *h = Next("AREAFILL");
      if (h->size() < 28) {
        at_--;
        Fail("AREAFILL line not in its columns");
        return false;
      }
      // The eight columns after the keyword are not checked. Two integers of five columns from
      // offset 18 on end at 28, the least length accepted above.
      Cursor c{h, 18, true};
      long n = 0;
      Int(c, &n);
      Int(c);
      if (!Done(c) || !Reals("", 5)) return false;
      // Each of the n parts has a line with its own count, then that many lines of two reals.
      for (long i = 0; i < n; i++) {
        std::vector<long> m;
        if (!Ints("", 1, &m)) return false;
        for (long j = 0; j < m[0]; j++)
          if (!Reals("", 2)) return false;
      }
      return true;
    }
    if (k == "DIMENSION") {
      if (!Ints("DIMENSION", 5, &v)) return false;
      long kind = v[2];
      // This kind has nothing between its header line and ENDDIM.
      if (kind == 999) return Ended();
      // The fifth integer of the header sets the width of this line: three reals when it is 0,
      // four otherwise.
      if (!Reals("", v[4] ? 4 : 3)) return false;
      if (kind >= 1 && kind <= 4) {
        if (!Reals("", 4) || !Reals("", 2)) return false;
      } else if (kind == 7) {
        if (!Reals("", 4) || !Reals("", 2)) return false;
      } else if (kind == 5 || kind == 6) {
        if (!Reals("", 4) || !Reals("", 3)) return false;
      } else {
        Fail("dimension kind outside 1-7 and 999");
        return false;
      }
      std::vector<long> t;
      // The first of these three integers is the length of the dimension's text, which may be 0
      // and then still takes one line of blanks.
      if (!Ints("", 3, &t) || !TextLines(t[0])) return false;
      if (!Mixed("rrrIIII")) return false;
      return Ended();
    }
    Fail("not a record keyword");
    return false;
  }

  bool Ended() {
    const std::string *l = Next("DIMENSION");
    if (!l || *l != "ENDDIM") {
      at_--;
      Fail("DIMENSION without ENDDIM");
      return false;
    }
    return true;
  }

  /* A continuation line of reals (r) and integers (I): a blank before each
  ** real but the first field, and before the first integer after a real. */
  bool Mixed(const char *shape) {
    const std::string *l = Next("record");
    if (!l) return false;
    Cursor c{l, 0, true};
    Lit(c, "          ");
    char prev = 0;
    for (const char *s = shape; *s; prev = *s++) {
      // For "rII" a blank stands between the real and the first integer but none between the
      // integers, so the line has 10 + 22 + 1 + 5 + 5 = 43 characters.
      if (prev && (*s == 'r' || prev == 'r')) Lit(c, " ");
      if (*s == 'r') Real(c);
      else Int(c);
    }
    if (!Done(c)) {
      at_--;
      Fail(std::string("line of the shape ") + shape + " expected");
      at_++;
      return false;
    }
    return true;
  }
};

/* Every problem of an NDF text, at most 20; empty when it is sound. */
inline std::vector<std::string> Check(const std::string &text, Summary *summary = nullptr) {
  // A new Checker for each call keeps the problems and counts of one text out of the next.
  return Checker(text).Run(summary);
}

}  // namespace ndfcheck

#endif
