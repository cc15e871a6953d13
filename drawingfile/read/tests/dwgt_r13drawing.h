// Test support for the release-13 readers: a drawing with every kind of
// table, block, class and object record, built by hand as a release-13
// file (dwgt_r13.h) from the records it should read back as.  Each record
// is written from its record struct in the published order of its object,
// so the test compares what it reads with the struct it wrote.
#ifndef ZV_DRAWINGFILE_READ_TESTS_DWGT_R13DRAWING_H
#define ZV_DRAWINGFILE_READ_TESTS_DWGT_R13DRAWING_H

#include <cstring>
#include <string>
#include <vector>

#include "dwgt_r13.h"

// The handles of the drawing.
enum : uint64_t {
  // Keep every value distinct: objects are filed, sorted into the object map and looked up by
  // handle. New fixed handles should also stay below 0x1000, where the extra blocks begin.
  H_BLOCK_CTL = 1, H_LAYER_CTL = 2, H_STYLE_CTL = 3, H_LTYPE_CTL = 5, H_VIEW_CTL = 6, H_UCS_CTL = 7,
  H_VPORT_CTL = 8, H_APPID_CTL = 9, H_DIMSTYLE_CTL = 0xA, H_VX_CTL = 0xB,
  H_NAMED_DICT = 0xC, H_GROUP_DICT = 0xD, H_MLINE_DICT = 0xE,
  H_LAYER0 = 0x10, H_LAYER_OFF = 0x11, H_LAYER_FROZEN = 0x12,
  // BYLAYER and BYBLOCK have no record in ltypes; Build makes theirs on the spot, so references to
  // these two handles still resolve in the file.
  H_CONTINUOUS = 0x14, H_DASHED = 0x15, H_TEXTLT = 0x16, H_BYLAYER = 0x17, H_BYBLOCK = 0x18,
  H_STANDARD = 0x1A, H_ROMANS = 0x1B, H_VIEW = 0x1D, H_UCS = 0x1E, H_VPORT = 0x1F,
  H_ACAD = 0x20, H_MYAPP = 0x21, H_DIMSTYLE = 0x22, H_VX1 = 0x24, H_VX2 = 0x25,
  H_MS = 0x28, H_PS = 0x29, H_ANON = 0x2A, H_ATTBLK = 0x2B,
  H_MS_BEGIN = 0x30, H_MS_END = 0x31, H_PS_BEGIN = 0x32, H_PS_END = 0x33, H_ANON_BEGIN = 0x34,
  H_ANON_END = 0x35, H_ATT_BEGIN = 0x36, H_ATT_END = 0x37,
  H_MS_FIRST = 0x38, H_MS_LAST = 0x39, H_ANON_FIRST = 0x3A, H_ATT_FIRST = 0x3B, H_ATT_LAST = 0x3C,
  H_GROUP = 0x40, H_MLINESTYLE = 0x41, H_XRECORD = 0x42, H_PROXY = 0x43,
  H_VIEWPORT1 = 0x50, H_VIEWPORT2 = 0x51, H_SEED = 0x60,
};

inline dwg_Handle DwgtH(uint64_t v) { return dwg_HandleMake(v); }

// A record with every byte zero, its padding too, so that records compare
// byte for byte.
template <typename T>
inline void DwgtZero(T &t) {
  // T must be a plain struct that may be overwritten as bytes. Setting fields to zero, or
  // initialising with braces, would not be sure to clear the padding that a byte compare also
  // sees.
  memset(&t, 0, sizeof t);
}

// The table record's common part: the reactor count (a BL), name,
// referenced bit, xref index + 1, xref-dependent bit (APPID: nine bits
// instead).
inline DwgtBits DwgtRecordHead(const char *name, uint8_t flags, int16_t xref, bool appid = false,
                               uint32_t reactors = 0) {
  DwgtBits w;
  w.BL(reactors);
  w.TV(name);
  // Flag 64 travels as a single bit here; the flags that mean something only to one kind of record
  // are written by Build behind this common part.
  w.Bit(flags & 64 ? 1 : 0);
  // The shift by one lets -1, no xref, go out as 0; the index 3 of MYAPP|X goes out as 4.
  w.BS((uint16_t)(xref + 1));
  // An APPID gets nine zero bits whatever its flags hold, so the flag 16 of MYAPP|X has no bit of
  // its own: the file shows it only through the index and the name.
  if (appid)
    w.Bits(0, 9);
  else
    w.Bit(flags & 16 ? 1 : 0);
  return w;
}

// The reactors of a record or control object: n soft pointers, to the
// line type BYLAYER and the text style STANDARD by turns -- records of
// the kinds a LAYER's and a DIMSTYLE's references name, but none of the
// drawing's LAYERs or DIMSTYLEs names, which a reader that took a reactor
// for a reference would read without a word.
inline void DwgtReactors(DwgtBits &h, uint32_t n) {
  // The first is BYLAYER, the second STANDARD, and so on. The count written in the data bits must
  // be the same n, or every handle behind the reactors is read from the wrong place; callers
  // therefore pass one Reactors(type) to both sides.
  for (uint32_t i = 0; i < n; i++) h.H(4, i % 2 ? H_STANDARD : H_BYLAYER);
}

// The links of a record: its control (the owner), its reactors, no
// extension dictionary, no external-reference block.
inline DwgtBits DwgtLinks(uint64_t control, uint32_t reactors = 0) {
  // Handles are told apart by position alone, so these come first and Build appends a record's own
  // references, such as a layer's line type, behind them.
  DwgtBits h;
  h.H(4, control);
  DwgtReactors(h, reactors);
  h.HN(3, 0, 0);
  h.HN(5, 0, 0);
  return h;
}

inline void DwgtViewMode(DwgtBits &w, int16_t mode) {
  // The fourth bit is inverted: mode 1|4|16 of the view FRONT gives 1, 0, 1, 0, and mode 2|8 of
  // *ACTIVE gives 0, 1, 0, 1. Mode bit 8 is not written here; Build writes it further on in the
  // VPORT record.
  w.Bit(mode & 1), w.Bit(mode & 2 ? 1 : 0), w.Bit(mode & 4 ? 1 : 0), w.Bit(mode & 16 ? 0 : 1);
}

// What the drawing holds, as the readers should give it back.
struct DwgtR13Drawing {
  dwg_HeaderRecord header{};
  std::vector<dwg_LtypeRecord> ltypes;      // CONTINUOUS, DASHED, TEXTLT
  std::vector<dwg_LayerRecord> layers;
  std::vector<dwg_StyleRecord> styles;
  std::vector<dwg_ViewRecord> views;
  std::vector<dwg_UcsRecord> ucs;
  std::vector<dwg_VportRecord> vports;
  std::vector<dwg_AppidRecord> appids;
  std::vector<dwg_DimstyleRecord> dimstyles;
  // The two space blocks must stay the last two, since Build puts the extra blocks in front of
  // them by position.
  std::vector<dwg_BlockRecord> blocks;      // *U1, ATTBLK, *MODEL_SPACE, *PAPER_SPACE
  std::vector<dwg_VportEntityRecord> vport_entities;
  std::vector<dwg_ClassRecord> classes;
  std::vector<std::pair<std::string, uint64_t>> named, group_dict, mline_dict;
  // Written near the start of the header variables; it should name one of vport_entities for the
  // reference to resolve.
  uint64_t current_vport = H_VX1;
  DwgtR13File file;
  // Filled by HeaderBits, so valid only after Build, in the order BLOCK, LAYER, STYLE, LTYPE,
  // VIEW, UCS, VPORT, APPID, DIMSTYLE, VX. Offsets count from behind the section's sentinel and
  // size. The bits are not aligned: at bit 100 the entry is 8 + 12 = 20, and the handle starts
  // four bits into that byte.
  size_t control_bytes[10] = {};            // where each control's H stands in the header data
  // Damage: DASHED with this many dashes (0: its own two); a name written
  // instead of the FROZEN layer's and of the group dictionary's entry.
  int dashes = 0;
  // Only the written bytes change; the layer record and group_dict keep their own names. Empty
  // means no damage.
  std::string long_name;
  // Damage: a DXF name written instead of the second class's.
  std::string long_class_name;
  // More: this many blocks behind ATTBLK (a null entry in the BLOCK
  // control behind every seventh), from handle 0x1000.
  int extra_blocks = 0;
  // More: this many reactors on every table record and control object of
  // the types listed (none listed: of every type).
  uint32_t reactors = 0;
  // Object type numbers as Build passes them: a control object has the even number and its records
  // the next odd one, such as 50 for the LAYER control and 51 for a LAYER.
  std::vector<uint16_t> reactor_types;
  // With reactors 3 and reactor_types {51}, each LAYER gets three and its control, type 50, none.
  // With an empty list the search starts out true, so every type gets three.
  uint32_t Reactors(uint16_t type) const {
    bool listed = reactor_types.empty();
    for (uint16_t t : reactor_types) listed = listed || t == type;
    return listed ? reactors : 0;
  }

  // The records are complete from construction on, so a test can change them or set the damage
  // fields before it calls Build.
  DwgtR13Drawing() { Fill(); }

  // ---- The records --------------------------------------------------------

  void Fill() {
    // Defaults come first so that fields not set below still hold defined values; calling this
    // later would wipe what Fill has set.
    dwg_HeaderDefaults(&header);
    dwg_HeaderRecord &h = header;
    // Six characters without a terminator; the bytes behind them stay as the defaults left them.
    memcpy(h.head, "AC1012", 6);
    // The file head takes its code page from file.codepage, which is also 30 by default. The two
    // are not linked, so a test that changes one must change the other.
    h.dwgcodepage = 30;
    // Every short gets its own number, dragmode 2, treedepth 3 and so on to dimclrt 38, so two
    // fields read in the wrong order show up as a mismatch. The counter runs on into the DIMSTYLE
    // below.
    int16_t *shorts[] = {&h.dragmode, &h.treedepth, &h.lunits, &h.luprec, &h.aunits, &h.auprec, &h.osmode,
                         &h.attmode, &h.coords, &h.pdmode, &h.useri1, &h.useri2, &h.useri3, &h.useri4,
                         &h.useri5, &h.splinesegs, &h.surfu, &h.surfv, &h.surftype, &h.surftab1, &h.surftab2,
                         &h.splinetype, &h.shadedge, &h.shadedif, &h.unitmode, &h.maxactvp, &h.cmljust,
                         &h.cecolor, &h.dimunit, &h.dimaunit, &h.dimdec, &h.dimtdec, &h.dimaltu, &h.dimalttd,
                         &h.dimclrd, &h.dimclre, &h.dimclrt};
    int16_t k = 2;
    for (int16_t *s : shorts) *s = k++;
    h.pickstyle = 1;
    double *reals[] = {&h.ltscale, &h.textsize, &h.tracewid, &h.sketchinc, &h.filletrad, &h.thickness,
                       &h.angbase, &h.pdsize, &h.plinewid, &h.userr1, &h.userr2, &h.userr3, &h.userr4,
                       &h.userr5, &h.chamfera, &h.chamferb, &h.chamferc, &h.chamferd, &h.cmlscale,
                       &h.celtscale, &h.pelevation, &h.elevation, &h.dimscale, &h.dimasz, &h.dimexo,
                       &h.dimdli, &h.dimexe, &h.dimrnd, &h.dimdle, &h.dimtp, &h.dimtm, &h.dimtxt, &h.dimcen,
                       &h.dimtsz, &h.dimaltf, &h.dimlfac, &h.dimtvp, &h.dimtfac, &h.dimgap};
    // All steps are multiples of a quarter, which a double holds exactly, so values can be
    // compared for equality. The first two are ltscale 1.75 and textsize 3.25.
    double r = 0.25;
    for (double *d : reals) *d = (r += 1.5);
    double *points[] = {h.pinsbase, h.pextmin, h.pextmax, h.pucsorg, h.pucsxdir, h.pucsydir,
                        h.insbase, h.extmin, h.extmax, h.ucsorg, h.ucsxdir, h.ucsydir};
    // The middle coordinate is negated but the running sum is not, so values stay distinct and
    // signs are tested too: pinsbase becomes 59.75, -60.75, 61.25.
    for (double *p : points) p[0] = (r += 1.0), p[1] = -(r += 1.0), p[2] = (r += 0.5);
    // The limits have two coordinates only and are written as raw doubles, unlike the points
    // above.
    double *planes[] = {h.plimmin, h.plimmax, h.limmin, h.limmax};
    for (double *p : planes) p[0] = (r += 2.0), p[1] = (r += 3.0);
    // On/off variables in a pattern that sets every byte's bits apart.
    int16_t *flags16[] = {&h.plinegen, &h.orthomode, &h.regenmode, &h.fillmode, &h.qtextmode, &h.psltscale,
                          &h.limcheck, &h.blipmode, &h.usrtimer, &h.skpoly, &h.angdir, &h.splframe,
                          &h.attreq, &h.attdia, &h.mirrtext, &h.worldview, &h.tilemode, &h.plimcheck,
                          &h.visretain};
    int i = 0;
    // Gives 1, 0, 1 over and over: a period of three does not line up with the eight bits of a
    // byte. The counter is not reset, so the loops below carry on from 19.
    for (int16_t *f : flags16) *f = (int16_t)(i++ % 3 != 1);
    h.dimaso = 1, h.dimsho = 0, h.delobj = 1, h.dispsilh = 1;
    int8_t *dimflags[] = {&h.dimtol, &h.dimlim, &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2, &h.dimalt,
                          &h.dimtofl, &h.dimsah, &h.dimtix, &h.dimsoxd, &h.dimsd1, &h.dimsd2, &h.dimupt};
    // Starts at 19, so the pattern is 1, 1, 0: dimtol and dimlim are on, dimtih is off.
    for (int8_t *f : dimflags) *f = (int8_t)(i++ % 3 != 0);
    int8_t *dimbytes[] = {&h.dimaltd, &h.dimzin, &h.dimtolj, &h.dimjust, &h.dimfit, &h.dimtzin,
                          &h.dimaltz, &h.dimalttz, &h.dimtad};
    // Starts at 33, so dimaltd is 3, dimzin 4 and dimtolj 0; neighbours always differ.
    for (int8_t *b : dimbytes) *b = (int8_t)(i++ % 5);
    strcpy(h.menu, "acadmenu");
    strcpy(h.dimpost, "<> mm");
    strcpy(h.dimapost, "[]");
    strcpy(h.dimblk, "ARROW");
    strcpy(h.dimblk1, "DOT");
    strcpy(h.dimblk2, "OPEN");
    for (int t = 0; t < 4; t++) snprintf(h.r13_texts[t], sizeof h.r13_texts[t], "text %d", t);
    h.r13_reals[0] = 412148564080.0;
    h.r13_longs[0] = 24, h.r13_longs[1] = 7, h.r13_short = 3;
    h.tdcreate = {2450000, 1000}, h.tdupdate = {2450001, 2000}, h.tdindwg = {3, 4000}, h.tdusrtimer = {5, 6000};
    h.handseed = DwgtH(H_SEED);
    // Each reference names a record that Build writes. Where there is a choice some of them avoid
    // the first record, as dimtxsty does with ROMANS, so that a reader falling back on the first
    // entry is noticed.
    h.clayer = DwgtH(H_LAYER0), h.textstyle = DwgtH(H_STANDARD), h.celtype = DwgtH(H_BYLAYER);
    h.dimstyle = DwgtH(H_DIMSTYLE), h.cmlstyle = DwgtH(H_MLINESTYLE), h.dimtxsty = DwgtH(H_ROMANS);
    h.pucsname = DwgtH(H_UCS), h.ucsname = DwgtH(H_UCS);

    auto layer = [&](const char *name, uint64_t handle, int16_t colour, uint8_t flags, uint64_t lt) {
      dwg_LayerRecord l;
      // The record is zeroed before the name is copied in, so the bytes behind the name's
      // terminator are zero as well.
      DwgtZero(l);
      strcpy(l.name, name);
      l.handle = DwgtH(handle), l.colour = colour, l.flags = flags, l.linetype = DwgtH(lt), l.xref_index = -1;
      layers.push_back(l);
    };
    layer("0", H_LAYER0, 7, 0, H_CONTINUOUS);
    // The negative colour stands for a layer that is off; Build splits it into a set bit and the
    // colour 3.
    layer("HIDDEN LAYER", H_LAYER_OFF, -3, 64, H_DASHED);
    // Flags 1, 2 and 4 each have a bit of their own in the LAYER record, and here all three are
    // set.
    layer("FROZEN", H_LAYER_FROZEN, 250, 1 | 2 | 4, H_TEXTLT);

    auto ltype = [&](const char *name, uint64_t handle, const char *text) {
      dwg_LtypeRecord l;
      DwgtZero(l);
      strcpy(l.name, name);
      strcpy(l.description, text);
      l.handle = DwgtH(handle), l.alignment = 'A', l.xref_index = -1;
      ltypes.push_back(l);
      // The pointer holds only until the next call, because push_back may move the vector's
      // elements. Each line type is therefore filled in before the next one is added.
      return &ltypes.back();
    };
    ltype("CONTINUOUS", H_CONTINUOUS, "Solid line");
    dwg_LtypeRecord *d = ltype("DASHED", H_DASHED, "__ __ __");
    // The pattern length is the sum of the dash and the gap without their signs, 0.5 + 0.25.
    d->element_count = 2, d->pattern_length = 0.75;
    d->elements[0].length = 0.5, d->elements[1].length = -0.25;
    dwg_LtypeRecord *t = ltype("TEXTLT", H_TEXTLT, "text -- GAS --");
    t->element_count = 3, t->pattern_length = 1.5;
    t->elements[0].length = 0.5;
    // Makes an element that shows text: the offset is where its string starts in text_area, and
    // the style reference must name a record in the STYLE table.
    auto text_dash = [](dwg_LtypeElement &e, double length, double scale, double rotation, double x, double y,
                        uint16_t offset) {
      e.length = length, e.scale = scale, e.rotation = rotation, e.x_offset = x, e.y_offset = y;
      e.style = DwgtH(H_STANDARD), e.shape_flags = 2, e.text_offset = offset;
    };
    text_dash(t->elements[1], -0.2, 0.1, 0.0, -0.1, -0.05, 1);
    text_dash(t->elements[2], -0.3, 0.1, 0.25, 0.0, 0.0, 5);
    // Nine bytes with the final terminator: a zero, GAS from offset 1, a zero, OIL from offset 5,
    // a zero. These are the offsets given to the two elements above, so text and offsets must
    // change together.
    memcpy(t->text_area, "\0GAS\0OIL", 9);

    dwg_StyleRecord s;
    DwgtZero(s);
    strcpy(s.name, "STANDARD"), strcpy(s.font, "txt");
    s.handle = DwgtH(H_STANDARD), s.width_factor = 1.0, s.last_height = 0.2, s.xref_index = -1;
    styles.push_back(s);
    // The struct is used again, so it is cleared first; otherwise bytes of the longer-lived first
    // record could stay behind the new strings and spoil a byte compare.
    DwgtZero(s);
    strcpy(s.name, "ROMANS"), strcpy(s.font, "romans.shx"), strcpy(s.bigfont, "bigfont.shx");
    s.handle = DwgtH(H_ROMANS), s.flags = 4, s.fixed_height = 2.5, s.width_factor = 0.8, s.oblique = 0.25;
    s.generation = 2, s.last_height = 2.5, s.xref_index = -1;
    styles.push_back(s);

    dwg_ViewRecord v;
    DwgtZero(v);
    strcpy(v.name, "FRONT");
    v.handle = DwgtH(H_VIEW), v.height = 9, v.width = 12, v.centre[0] = 6, v.centre[1] = 4.5;
    v.target[0] = 1, v.target[1] = 2, v.target[2] = 3, v.direction[2] = 1, v.twist = 0.5, v.lens_length = 50;
    // Mode bit 16 goes out inverted, as a 0 here. The flag 1 is written as the last bit of the
    // VIEW record, not with the common part.
    v.front_clip = 2, v.back_clip = -2, v.view_mode = 1 | 4 | 16, v.flags = 1, v.xref_index = -1;
    views.push_back(v);

    dwg_UcsRecord u;
    DwgtZero(u);
    strcpy(u.name, "TILTED");
    u.handle = DwgtH(H_UCS), u.origin[0] = 10, u.x_axis[0] = 1, u.y_axis[2] = 1, u.xref_index = -1;
    ucs.push_back(u);

    dwg_VportRecord p;
    DwgtZero(p);
    strcpy(p.name, "*ACTIVE");
    // The file holds no aspect but a width: Build writes 1.5 * 9 = 13.5, which is exact, so
    // dividing by the height gives 1.5 again.
    p.handle = DwgtH(H_VPORT), p.height = 9, p.aspect = 1.5, p.centre[0] = 6, p.centre[1] = 4.5;
    // Mode bit 8 is written apart from bits 1, 2 and 4, and setting it here covers that separate
    // path.
    p.direction[2] = 1, p.lens_length = 50, p.view_mode = 2 | 8, p.upper_right[0] = 1, p.upper_right[1] = 1;
    p.circle_zoom = 100, p.fast_zoom = 1, p.ucs_icon = 1, p.grid_on = 1, p.grid_spacing[0] = 0.5;
    p.grid_spacing[1] = 0.5, p.snap_on = 1, p.snap_style = 0, p.snap_isopair = 2, p.snap_rotation = 0.125;
    p.snap_base[0] = 1, p.snap_spacing[0] = 0.25, p.snap_spacing[1] = 0.25, p.twist = 0.0625, p.xref_index = -1;
    vports.push_back(p);

    dwg_AppidRecord a;
    DwgtZero(a);
    strcpy(a.name, "ACAD");
    a.handle = DwgtH(H_ACAD), a.xref_index = -1;
    appids.push_back(a);
    // No clearing is needed in between: the new name is longer than ACAD and covers all of it, and
    // the fields that differ are set again.
    strcpy(a.name, "MYAPP|X");
    a.handle = DwgtH(H_MYAPP), a.xref_index = 3, a.flags = 16;
    appids.push_back(a);

    dwg_DimstyleRecord m;
    DwgtZero(m);
    strcpy(m.name, "STANDARD");
    m.handle = DwgtH(H_DIMSTYLE), m.xref_index = -1, m.dimtxsty = DwgtH(H_ROMANS);
    uint8_t *mbits[] = {&m.dimtol, &m.dimlim, &m.dimtih, &m.dimtoh, &m.dimse1, &m.dimse2, &m.dimalt,
                        &m.dimtofl, &m.dimsah, &m.dimtix, &m.dimsoxd, &m.dimsd1, &m.dimsd2, &m.dimupt};
    // The counters i, k and r go on from the header's loops, so the DIMSTYLE's numbers differ from
    // the header's variables of the same names and a mix-up of the two is seen. Here i starts at
    // 42, so dimtol is 0 and dimlim 1.
    for (uint8_t *b : mbits) *b = (uint8_t)(i++ % 2);
    uint8_t *mbytes[] = {&m.dimaltd, &m.dimzin, &m.dimtolj, &m.dimjust, &m.dimfit, &m.dimtzin,
                         &m.dimaltz, &m.dimalttz, &m.dimtad};
    // Gives 1 to 7 and then 1, 2, so none of these bytes is zero and one left unread cannot pass
    // for a right value.
    for (uint8_t *b : mbytes) *b = (uint8_t)(i++ % 7 + 1);
    int16_t *mshorts[] = {&m.dimunit, &m.dimaunit, &m.dimdec, &m.dimtdec, &m.dimaltu, &m.dimalttd,
                          &m.dimclrd, &m.dimclre, &m.dimclrt};
    // Runs from 39 for dimunit to 47 for dimclrt, on from the header's last value 38.
    for (int16_t *x : mshorts) *x = k++;
    double *mreals[] = {&m.dimscale, &m.dimasz, &m.dimexo, &m.dimdli, &m.dimexe, &m.dimrnd, &m.dimdle,
                        &m.dimtp, &m.dimtm, &m.dimtxt, &m.dimcen, &m.dimtsz, &m.dimaltf, &m.dimlfac,
                        &m.dimtvp, &m.dimtfac, &m.dimgap};
    // Starts at 109.5 for dimscale, since the header's limits left the sum at 108.75.
    for (double *x : mreals) *x = (r += 0.75);
    strcpy(m.dimpost, "<>\"");
    strcpy(m.dimapost, "[]mm");
    strcpy(m.dimblk, "CLOSED"), strcpy(m.dimblk1, "DOT"), strcpy(m.dimblk2, "OBLIQUE");
    dimstyles.push_back(m);

    auto block = [&](const char *name, uint64_t handle, uint8_t flags, dwg_BlockChain chain) {
      dwg_BlockRecord b;
      DwgtZero(b);
      strcpy(b.name, name);
      b.handle = DwgtH(handle), b.flags = flags, b.chain = chain;
      // Build writes nothing for these two bytes; they are set because the record read back is
      // expected to hold them.
      b.reserved2[0] = b.reserved2[1] = 0xFF;
      // The handle serves as the x coordinate, so each block has its own base point: *U1, handle
      // 0x2A, lies at 42, 1.5.
      b.base[0] = (double)handle, b.base[1] = 1.5;
      blocks.push_back(b);
    };
    // One entity only, so first and last are the same handle, while ATTBLK below has two different
    // ones.
    block("*U1", H_ANON, 1, {DwgtH(H_ANON_BEGIN), DwgtH(H_ANON_FIRST), DwgtH(H_ANON_FIRST), DwgtH(H_ANON_END), 0});
    block("ATTBLK", H_ATTBLK, 2, {DwgtH(H_ATT_BEGIN), DwgtH(H_ATT_FIRST), DwgtH(H_ATT_LAST), DwgtH(H_ATT_END), 0});
    // The space blocks as the library's writer makes them: their BLOCK and
    // ENDBLK only (NameSpaceEnds gives the other form).
    block("*MODEL_SPACE", H_MS, 0, {DwgtH(H_MS_BEGIN), dwg_Handle{}, dwg_Handle{}, DwgtH(H_MS_END), 1});
    // Must stay last, with model space just before it. The final 1 sets unlisted, which makes
    // Build leave out the first and last handles altogether instead of writing nulls.
    block("*PAPER_SPACE", H_PS, 0, {DwgtH(H_PS_BEGIN), dwg_Handle{}, dwg_Handle{}, DwgtH(H_PS_END), 1});

    auto vx = [&](uint64_t handle, uint16_t on, uint64_t entity, uint64_t next) {
      dwg_VportEntityRecord x;
      DwgtZero(x);
      x.handle = DwgtH(handle), x.on = on, x.entity = DwgtH(entity), x.next = DwgtH(next), x.xref_index = -1;
      vport_entities.push_back(x);
    };
    // The records form a chain through next: VX1 leads to VX2, whose null handle ends it.
    vx(H_VX1, 1, H_VIEWPORT1, H_VX2);
    vx(H_VX2, 1, H_VIEWPORT2, 0);

    auto klass = [&](int16_t number, const char *dxf, const char *cpp, int16_t item) {
      dwg_ClassRecord c;
      DwgtZero(c);
      c.number = number, c.proxy_flags = 1, c.item_class_id = item;
      strcpy(c.dxf_name, dxf), strcpy(c.class_name, cpp), strcpy(c.app_name, "ObjectDBX Classes");
      classes.push_back(c);
    };
    // Class numbers double as object type numbers: Build writes the XRECORD object with type 500
    // and the proxy object with 501, so numbers here and there must change together.
    klass(500, "XRECORD", "AcDbXrecord", 0x1F3);
    klass(501, "ACDBPLACEHOLDER", "AcDbPlaceHolder", 0x1F3);

    // Each pair is an entry name and the handle of the object it leads to. group_dict must keep at
    // least one entry when long_name is set, since Build renames its first.
    named = {{"ACAD_GROUP", H_GROUP_DICT}, {"ACAD_MLINESTYLE", H_MLINE_DICT}};
    group_dict = {{"G1", H_GROUP}};
    mline_dict = {{"STANDARD", H_MLINESTYLE}};
  }

  // The space blocks in the form every other block has: model space names
  // its first and last entity, paper space two null handles.
  void NameSpaceEnds() {
    // Call this before Build, which reads the chains. Blocks are found by handle, so extra blocks
    // do not matter. Clearing unlisted makes Build write both handles; paper space's are still
    // zero from Fill and go out as nulls.
    for (dwg_BlockRecord &b : blocks) {
      if (dwg_HandleValue(&b.handle) == H_MS) b.chain.first = DwgtH(H_MS_FIRST), b.chain.last = DwgtH(H_MS_LAST);
      if (dwg_HandleValue(&b.handle) == H_MS || dwg_HandleValue(&b.handle) == H_PS) b.chain.unlisted = 0;
    }
  }

  // ---- The file -----------------------------------------------------------

  DwgtBits HeaderBits() {
    // The variables carry no tags, so the order of the statements is the file's layout: one value
    // missing, added or written in another form shifts everything behind it.
    const dwg_HeaderRecord &h = header;
    DwgtBits w;
    for (double d : h.r13_reals) w.BD(d);
    for (const char *t : h.r13_texts) w.TV(t);
    w.BL((uint32_t)h.r13_longs[0]), w.BL((uint32_t)h.r13_longs[1]), w.BS((uint16_t)h.r13_short);
    w.H(5, current_vport);
    // The constants here and in the lists of shorts and reals below fill places that are not taken
    // from the record; they must stay where they are to keep the later values in step.
    int on[] = {h.dimaso, h.dimsho, 0, h.plinegen, h.orthomode, h.regenmode, h.fillmode, h.qtextmode,
                h.psltscale, h.limcheck, h.blipmode, h.usrtimer, h.skpoly, h.angdir, h.splframe, h.attreq,
                h.attdia, h.mirrtext, h.worldview, 0, h.tilemode, h.plimcheck, h.visretain, h.delobj,
                h.dispsilh, 0};
    for (int b : on) w.Bit(b != 0);
    int shorts[] = {1, h.dragmode, h.treedepth, h.lunits, h.luprec, h.aunits, h.auprec, h.osmode, h.attmode,
                    h.coords, h.pdmode, h.pickstyle, h.useri1, h.useri2, h.useri3, h.useri4, h.useri5,
                    h.splinesegs, h.surfu, h.surfv, h.surftype, h.surftab1, h.surftab2, h.splinetype,
                    h.shadedge, h.shadedif, h.unitmode, h.maxactvp, 4, h.cmljust, 1};
    for (int v : shorts) w.BS((uint16_t)v);
    double reals[] = {h.ltscale, h.textsize, h.tracewid, h.sketchinc, h.filletrad, h.thickness, h.angbase,
                      h.pdsize, h.plinewid, h.userr1, h.userr2, h.userr3, h.userr4, h.userr5, h.chamfera,
                      h.chamferb, h.chamferc, h.chamferd, 0.5, h.cmlscale, h.celtscale};
    for (double v : reals) w.BD(v);
    w.TV(h.menu);
    for (const dwg_DatePair *t : {&h.tdcreate, &h.tdupdate, &h.tdindwg, &h.tdusrtimer})
      w.BL((uint32_t)t->day), w.BL((uint32_t)t->ms);
    w.BS((uint16_t)h.cecolor);
    // The seed is written with code 0, while the references around it use 5: it is a value, not a
    // pointer to an object.
    w.H(0, dwg_HandleValue(&h.handseed));
    for (const dwg_Handle *x : {&h.clayer, &h.textstyle, &h.celtype, &h.dimstyle, &h.cmlstyle})
      w.H(5, dwg_HandleValue(x));
    // One layout serves both spaces, called for paper space first and then for model space. The
    // limits are raw doubles, the other numbers bit-coded ones.
    auto space = [&](const double *ins, const double *emin, const double *emax, const double *lmin,
                     const double *lmax, double elev, const double *org, const double *x, const double *y,
                     const dwg_Handle *name) {
      w.BD3(ins), w.BD3(emin), w.BD3(emax), w.RD2(lmin), w.RD2(lmax), w.BD(elev), w.BD3(org), w.BD3(x),
          w.BD3(y), w.H(5, dwg_HandleValue(name));
    };
    space(h.pinsbase, h.pextmin, h.pextmax, h.plimmin, h.plimmax, h.pelevation, h.pucsorg, h.pucsxdir,
          h.pucsydir, &h.pucsname);
    space(h.insbase, h.extmin, h.extmax, h.limmin, h.limmax, h.elevation, h.ucsorg, h.ucsxdir, h.ucsydir,
          &h.ucsname);
    for (int b : {h.dimtol, h.dimlim, h.dimtih, h.dimtoh, h.dimse1, h.dimse2, h.dimalt, h.dimtofl, h.dimsah,
                  h.dimtix, h.dimsoxd})
      w.Bit(b != 0);
    // Bits stand between the bytes here: dimsd1, dimsd2 and dimupt cannot join the run of flags
    // above without moving the bytes behind them.
    w.RC((uint8_t)h.dimaltd), w.RC((uint8_t)h.dimzin), w.Bit(h.dimsd1), w.Bit(h.dimsd2);
    w.RC((uint8_t)h.dimtolj), w.RC((uint8_t)h.dimjust), w.RC((uint8_t)h.dimfit), w.Bit(h.dimupt);
    w.RC((uint8_t)h.dimtzin), w.RC((uint8_t)h.dimaltz), w.RC((uint8_t)h.dimalttz), w.RC((uint8_t)h.dimtad);
    for (int v : {h.dimunit, h.dimaunit, h.dimdec, h.dimtdec, h.dimaltu, h.dimalttd}) w.BS((uint16_t)v);
    // In the header the handles stand among the data bits, so the text style comes right here; the
    // DIMSTYLE object has it in its separate handle part instead.
    w.H(5, dwg_HandleValue(&h.dimtxsty));
    for (double v : {h.dimscale, h.dimasz, h.dimexo, h.dimdli, h.dimexe, h.dimrnd, h.dimdle, h.dimtp, h.dimtm,
                     h.dimtxt, h.dimcen, h.dimtsz, h.dimaltf, h.dimlfac, h.dimtvp, h.dimtfac, h.dimgap})
      w.BD(v);
    for (const char *t : {h.dimpost, h.dimapost, h.dimblk, h.dimblk1, h.dimblk2}) w.TV(t);
    for (int v : {h.dimclrd, h.dimclre, h.dimclrt}) w.BS((uint16_t)v);
    int n = 0;
    for (uint64_t c : {H_BLOCK_CTL, H_LAYER_CTL, H_STYLE_CTL, H_LTYPE_CTL, H_VIEW_CTL, H_UCS_CTL, H_VPORT_CTL,
                       H_APPID_CTL, H_DIMSTYLE_CTL, H_VX_CTL}) {
      // Must be taken before the handle is written, while w.bits is still its start. The loop has
      // to visit no more than the ten controls that control_bytes has room for.
      control_bytes[n++] = 8 + w.bits / 8;  // behind the 8 bytes in front of the bits
      w.H(3, c);
    }
    // Paper space comes before model space here, the other way round from the entries of the BLOCK
    // control.
    w.H(5, H_GROUP_DICT), w.H(5, H_MLINE_DICT), w.H(3, H_NAMED_DICT), w.H(5, H_PS), w.H(5, H_MS);
    w.H(5, H_BYLAYER), w.H(5, H_BYBLOCK), w.H(5, H_CONTINUOUS);
    return w;
  }

  DwgtBits ClassBits() const {
    DwgtBits w;
    for (size_t i = 0; i < classes.size(); i++) {
      const dwg_ClassRecord &c = classes[i];
      // Picks the class by its position, not its number, so the order of classes matters. The
      // record keeps its own name and only the file differs.
      bool renamed = i == 1 && !long_class_name.empty();
      w.BS((uint16_t)c.number), w.BS((uint16_t)c.proxy_flags), w.TV(c.app_name), w.TV(c.class_name);
      w.TV(renamed ? long_class_name.c_str() : c.dxf_name), w.Bit(c.was_proxy), w.BS((uint16_t)c.item_class_id);
    }
    return w;
  }

  // A control object and its entries (the last `hard` as hard owners).
  std::string Control(uint16_t type, uint64_t handle, uint32_t count, const std::vector<uint64_t> &entries,
                      int hard = 0, bool vport = false) const {
    // The count is given by the caller and may differ from the number of entries: the LTYPE
    // control says 3 but lists 5 handles, as BYLAYER and BYBLOCK are not counted.
    DwgtBits b, h;
    b.BL(Reactors(type)), b.BL(count);
    h.HN(4, 0, 0);
    DwgtReactors(h, Reactors(type));
    h.HN(3, 0, 0);
    // The VPORT control has a null entry in front, which its count includes: 2 for this null and
    // the one real record.
    if (vport) h.HN(2, 0, 0);
    // With five line types and hard = 2, indices 0 to 2 get code 2 and indices 3 and 4, BYLAYER
    // and BYBLOCK, get code 3.
    for (size_t i = 0; i < entries.size(); i++) h.H(i + hard >= entries.size() ? 3 : 2, entries[i]);
    return DwgtR13Object(type, handle, b, h);
  }

  static std::string Dictionary(uint64_t handle, uint64_t owner, const std::vector<std::pair<std::string, uint64_t>> &e) {
    DwgtBits b, h;
    // A dictionary with an owner has that owner as its one reactor too, so the count 1 goes with
    // the second H(4, owner) below. The root dictionary, owner 0, has no reactor and a null owner.
    b.BS(owner ? 1 : 0), b.BL((uint32_t)e.size());
    for (auto &x : e) b.TV(x.first);
    h.H(4, owner);
    if (owner) h.H(4, owner);
    h.HN(3, 0, 0);
    // Names stand in the data and handles in the handle part, paired only by position, so both
    // loops must run over the entries in the same order.
    for (auto &x : e) h.H(2, x.second);
    return DwgtR13Object(42, handle, b, h);
  }

  // Writes every record into file.objects, then the header and class bits, and lets file.Build lay
  // out sections and object map. Changes to the records after this do not reach the returned
  // bytes.
  std::string Build() {
    std::vector<std::pair<uint64_t, std::string>> &o = file.objects;
    o.clear();
    auto add = [&](uint64_t handle, const std::string &framed) { o.push_back({handle, framed}); };
    std::vector<uint64_t> block_entries = {H_ANON, H_ATTBLK};
    for (int i = 0; i < extra_blocks; i++) {
      block_entries.push_back(0x1000 + (uint64_t)i);
      // A null goes behind the blocks with i = 6, 13, 20 and so on. It stands in the control only,
      // with no record to match.
      if (i % 7 == 6) block_entries.push_back(0);
      dwg_BlockRecord b;
      DwgtZero(b);
      snprintf(b.name, sizeof b.name, "B%04d", i);
      b.handle = DwgtH(0x1000 + (uint64_t)i);
      b.reserved2[0] = b.reserved2[1] = 0xFF;
      // The extra blocks also go into blocks, so a test can compare them with what is read. Their
      // chains stay zero, and since unlisted is 0 all four chain handles are written as nulls.
      blocks.insert(blocks.end() - 2, b);
    }
    block_entries.insert(block_entries.end(), {H_MS, H_PS});
    // The two spaces at the end are hard-owned and not counted, but the nulls are. With 14 extra
    // blocks there are 2 + 14 + 2 + 2 = 20 entries and the count is 18.
    add(H_BLOCK_CTL, Control(48, H_BLOCK_CTL, (uint32_t)block_entries.size() - 2, block_entries, 2));
    add(H_LAYER_CTL, Control(50, H_LAYER_CTL, 3, {H_LAYER0, H_LAYER_OFF, H_LAYER_FROZEN}));
    add(H_STYLE_CTL, Control(52, H_STYLE_CTL, 2, {H_STANDARD, H_ROMANS}));
    add(H_LTYPE_CTL, Control(56, H_LTYPE_CTL, 3, {H_CONTINUOUS, H_DASHED, H_TEXTLT, H_BYLAYER, H_BYBLOCK}, 2));
    add(H_VIEW_CTL, Control(60, H_VIEW_CTL, 1, {H_VIEW}));
    add(H_UCS_CTL, Control(62, H_UCS_CTL, 1, {H_UCS}));
    add(H_VPORT_CTL, Control(64, H_VPORT_CTL, 2, {H_VPORT}, 0, true));
    add(H_APPID_CTL, Control(66, H_APPID_CTL, 2, {H_ACAD, H_MYAPP}));
    add(H_DIMSTYLE_CTL, Control(68, H_DIMSTYLE_CTL, 1, {H_DIMSTYLE}));
    std::vector<uint64_t> vx_entries;
    for (const dwg_VportEntityRecord &x : vport_entities) vx_entries.push_back(dwg_HandleValue(&x.handle));
    add(H_VX_CTL, Control(70, H_VX_CTL, (uint32_t)vx_entries.size(), vx_entries));
    for (const dwg_LayerRecord &l : layers) {
      bool renamed = !long_name.empty() && dwg_HandleValue(&l.handle) == H_LAYER_FROZEN;
      DwgtBits b = DwgtRecordHead(renamed ? long_name.c_str() : l.name, l.flags, l.xref_index, false, Reactors(51));
      DwgtBits h = DwgtLinks(H_LAYER_CTL, Reactors(51));
      b.Bit(l.flags & 1), b.Bit(l.colour < 0), b.Bit(l.flags & 2 ? 1 : 0), b.Bit(l.flags & 4 ? 1 : 0);
      // The sign has already gone out as the second bit above, so -3 becomes a set bit and 3, and
      // 250 a clear bit and 250.
      b.BS((uint16_t)(l.colour < 0 ? -l.colour : l.colour));
      h.H(5, dwg_HandleValue(&l.linetype));
      add(dwg_HandleValue(&l.handle), DwgtR13Object(51, dwg_HandleValue(&l.handle), b, h));
    }
    for (const dwg_StyleRecord &s : styles) {
      DwgtBits b = DwgtRecordHead(s.name, s.flags, s.xref_index, false, Reactors(53));
      DwgtBits h = DwgtLinks(H_STYLE_CTL, Reactors(53));
      b.Bit(s.flags & 1), b.Bit(s.flags & 4 ? 1 : 0), b.BD(s.fixed_height), b.BD(s.width_factor);
      b.BD(s.oblique), b.RC(s.generation), b.BD(s.last_height), b.TV(s.font), b.TV(s.bigfont);
      add(dwg_HandleValue(&s.handle), DwgtR13Object(53, dwg_HandleValue(&s.handle), b, h));
    }
    // Holds pointers into ltypes and to the two locals below, so ltypes must not grow while this
    // list is in use.
    std::vector<const dwg_LtypeRecord *> all;
    for (const dwg_LtypeRecord &l : ltypes) all.push_back(&l);
    dwg_LtypeRecord bylayer{}, byblock{};
    strcpy(bylayer.name, "BYLAYER"), strcpy(byblock.name, "BYBLOCK");
    bylayer.handle = DwgtH(H_BYLAYER), byblock.handle = DwgtH(H_BYBLOCK);
    bylayer.xref_index = byblock.xref_index = -1;
    all.push_back(&bylayer), all.push_back(&byblock);
    for (const dwg_LtypeRecord *l : all) {
      DwgtBits b = DwgtRecordHead(l->name, l->flags, l->xref_index, false, Reactors(57));
      DwgtBits h = DwgtLinks(H_LTYPE_CTL, Reactors(57));
      // Damage touches DASHED alone. The count goes out as one byte while the loop writes all n
      // dashes, so the two agree only up to 255.
      int n = dashes && dwg_HandleValue(&l->handle) == H_DASHED ? dashes : l->element_count;
      b.TV(l->description), b.BD(l->pattern_length), b.RC(l->alignment), b.RC((uint8_t)n);
      for (int i = 0; i < n; i++) {
        dwg_LtypeElement e;
        DwgtZero(e);
        // The bound keeps the copy inside the record's array when more dashes are asked for than
        // it can hold.
        if (i < DWG_LTYPE_ELEMENTS) e = l->elements[i];
        // Dashes beyond the record's own are made up: with dashes = 4 the first two keep 0.5 and
        // -0.25, and the others get the lengths 2 and 3 and the style STANDARD.
        if (i >= l->element_count) e.length = i, e.style = DwgtH(H_STANDARD);
        b.BD(e.length), b.BS(e.shape_number), b.RD(e.x_offset), b.RD(e.y_offset), b.BD(e.scale);
        b.BD(e.rotation), b.BS((uint16_t)e.shape_flags);
        // One handle for each dash, null where it has no style, so that the handle part stays in
        // step with the dash count.
        h.H(5, dwg_HandleValue(&e.style));
      }
      // The whole area is written for every line type, with or without text, so the record's
      // length does not depend on its contents.
      for (uint8_t c : l->text_area) b.RC(c);
      add(dwg_HandleValue(&l->handle), DwgtR13Object(57, dwg_HandleValue(&l->handle), b, h));
    }
    for (const dwg_ViewRecord &v : views) {
      DwgtBits b = DwgtRecordHead(v.name, v.flags, v.xref_index, false, Reactors(61));
      DwgtBits h = DwgtLinks(H_VIEW_CTL, Reactors(61));
      b.BD(v.height), b.BD(v.width), b.RD2(v.centre), b.BD3(v.target), b.BD3(v.direction), b.BD(v.twist);
      b.BD(v.lens_length), b.BD(v.front_clip), b.BD(v.back_clip);
      DwgtViewMode(b, v.view_mode);
      b.Bit(v.flags & 1);
      add(dwg_HandleValue(&v.handle), DwgtR13Object(61, dwg_HandleValue(&v.handle), b, h));
    }
    for (const dwg_UcsRecord &u : ucs) {
      DwgtBits b = DwgtRecordHead(u.name, u.flags, u.xref_index, false, Reactors(63));
      DwgtBits h = DwgtLinks(H_UCS_CTL, Reactors(63));
      b.BD3(u.origin), b.BD3(u.x_axis), b.BD3(u.y_axis);
      add(dwg_HandleValue(&u.handle), DwgtR13Object(63, dwg_HandleValue(&u.handle), b, h));
    }
    for (const dwg_VportRecord &p : vports) {
      DwgtBits b = DwgtRecordHead(p.name, p.flags, p.xref_index, false, Reactors(65));
      DwgtBits h = DwgtLinks(H_VPORT_CTL, Reactors(65));
      // The second number is the width, not the aspect.
      b.BD(p.height), b.BD(p.aspect * p.height), b.RD2(p.centre), b.BD3(p.target), b.BD3(p.direction);
      b.BD(p.twist), b.BD(p.lens_length), b.BD(p.front_clip), b.BD(p.back_clip);
      DwgtViewMode(b, p.view_mode);
      // Mode bit 8 has its place here, behind the corners, apart from the bits DwgtViewMode
      // writes.
      b.RD2(p.lower_left), b.RD2(p.upper_right), b.Bit(p.view_mode & 8 ? 1 : 0), b.BS((uint16_t)p.circle_zoom);
      b.Bit(p.fast_zoom), b.Bit(p.ucs_icon), b.Bit(0), b.Bit(p.grid_on), b.RD2(p.grid_spacing);
      b.Bit(p.snap_on), b.Bit(p.snap_style), b.BS((uint16_t)p.snap_isopair), b.BD(p.snap_rotation);
      b.RD2(p.snap_base), b.RD2(p.snap_spacing);
      add(dwg_HandleValue(&p.handle), DwgtR13Object(65, dwg_HandleValue(&p.handle), b, h));
    }
    for (const dwg_AppidRecord &a : appids) {
      DwgtBits b = DwgtRecordHead(a.name, a.flags, a.xref_index, true, Reactors(67));
      DwgtBits h = DwgtLinks(H_APPID_CTL, Reactors(67));
      add(dwg_HandleValue(&a.handle), DwgtR13Object(67, dwg_HandleValue(&a.handle), b, h));
    }
    for (const dwg_DimstyleRecord &m : dimstyles) {
      DwgtBits b = DwgtRecordHead(m.name, m.flags, m.xref_index, false, Reactors(69));
      DwgtBits h = DwgtLinks(H_DIMSTYLE_CTL, Reactors(69));
      // The same order as the header's dimension variables from dimtol on, except that the text
      // style is not among the data bits.
      for (int v : {m.dimtol, m.dimlim, m.dimtih, m.dimtoh, m.dimse1, m.dimse2, m.dimalt, m.dimtofl, m.dimsah,
                    m.dimtix, m.dimsoxd})
        b.Bit(v);
      b.RC(m.dimaltd), b.RC(m.dimzin), b.Bit(m.dimsd1), b.Bit(m.dimsd2), b.RC(m.dimtolj), b.RC(m.dimjust);
      b.RC(m.dimfit), b.Bit(m.dimupt), b.RC(m.dimtzin), b.RC(m.dimaltz), b.RC(m.dimalttz), b.RC(m.dimtad);
      for (int v : {m.dimunit, m.dimaunit, m.dimdec, m.dimtdec, m.dimaltu, m.dimalttd}) b.BS((uint16_t)v);
      for (double v : {m.dimscale, m.dimasz, m.dimexo, m.dimdli, m.dimexe, m.dimrnd, m.dimdle, m.dimtp, m.dimtm,
                       m.dimtxt, m.dimcen, m.dimtsz, m.dimaltf, m.dimlfac, m.dimtvp, m.dimtfac, m.dimgap})
        b.BD(v);
      for (const char *t : {m.dimpost, m.dimapost, m.dimblk, m.dimblk1, m.dimblk2}) b.TV(t);
      for (int v : {m.dimclrd, m.dimclre, m.dimclrt}) b.BS((uint16_t)v);
      b.Bit(0);
      // Follows the links, as the first reference of the record's own.
      h.H(5, dwg_HandleValue(&m.dimtxsty));
      add(dwg_HandleValue(&m.handle), DwgtR13Object(69, dwg_HandleValue(&m.handle), b, h));
    }
    for (const dwg_VportEntityRecord &x : vport_entities) {
      // These records have no name; the common part still needs its fields, so an empty name and
      // the index -1 are written.
      DwgtBits b = DwgtRecordHead("", 0, -1, false, Reactors(71));
      DwgtBits h = DwgtLinks(H_VX_CTL, Reactors(71));
      b.Bit(x.on);
      h.H(4, dwg_HandleValue(&x.entity)), h.H(5, dwg_HandleValue(&x.next));
      add(dwg_HandleValue(&x.handle), DwgtR13Object(71, dwg_HandleValue(&x.handle), b, h));
    }
    for (const dwg_BlockRecord &k : blocks) {
      DwgtBits b = DwgtRecordHead(k.name, k.flags, -1, false, Reactors(49));
      DwgtBits h = DwgtLinks(H_BLOCK_CTL, Reactors(49));
      b.Bit(k.flags & 1), b.Bit(k.flags & 2 ? 1 : 0), b.Bit(k.flags & 4 ? 1 : 0), b.Bit(k.overlaid);
      b.BD3(k.base), b.TV(k.path);
      h.H(3, dwg_HandleValue(&k.chain.begin));
      // When unlisted is set the end handle comes directly behind the begin handle; otherwise
      // first and last stand between them, even when both are null. A reader has to tell the two
      // forms apart.
      if (!k.chain.unlisted) h.H(4, dwg_HandleValue(&k.chain.first)), h.H(4, dwg_HandleValue(&k.chain.last));
      h.H(3, dwg_HandleValue(&k.chain.end));
      add(dwg_HandleValue(&k.handle), DwgtR13Object(49, dwg_HandleValue(&k.handle), b, h));
    }
    // The objects, the named-object dictionary first.
    add(H_NAMED_DICT, Dictionary(H_NAMED_DICT, 0, named));
    std::vector<std::pair<std::string, uint64_t>> groups = group_dict;
    // Works on a copy, so group_dict still holds the true name.
    if (!long_name.empty()) groups[0].first = long_name;
    add(H_GROUP_DICT, Dictionary(H_GROUP_DICT, H_NAMED_DICT, groups));
    add(H_MLINE_DICT, Dictionary(H_MLINE_DICT, H_NAMED_DICT, mline_dict));
    {
      DwgtBits b, h;
      // The first 1 counts the reactors, matching the second of the two equal handles below, and
      // the final 2 counts the group's members, the two model-space entities.
      b.BS(1), b.TV("two lines"), b.BS(0), b.BS(1), b.BL(2);
      h.H(4, H_GROUP_DICT), h.H(4, H_GROUP_DICT), h.HN(3, 0, 0), h.H(5, H_MS_FIRST), h.H(5, H_MS_LAST);
      add(H_GROUP, DwgtR13Object(72, H_GROUP, b, h));
    }
    {
      DwgtBits b, h;
      b.BS(1), b.TV("STANDARD"), b.TV("two elements"), b.BS(0x10 | 1), b.BS(256), b.BD(1.5), b.BD(1.25);
      // The 2 is the number of elements; each then takes a real and two shorts: 0.5, 256, 32767
      // and -0.5, 3, 1.
      b.RC(2), b.BD(0.5), b.BS(256), b.BS(32767), b.BD(-0.5), b.BS(3), b.BS(1);
      h.H(4, H_MLINE_DICT), h.H(4, H_MLINE_DICT), h.HN(3, 0, 0);
      add(H_MLINESTYLE, DwgtR13Object(73, H_MLINESTYLE, b, h));
    }
    {
      DwgtBits b, h;
      // No reactors, so only the owner stands before the null dictionary handle in the handle
      // part. The 6 is the byte count of the data below.
      b.BS(0), b.BL(6);
      // The length is given because the data contain zero bytes, at which a string made from the
      // literal alone would end.
      for (uint8_t c : std::string("\1\0\3\0hi", 6)) b.RC(c);
      h.H(4, H_NAMED_DICT), h.HN(3, 0, 0), h.H(5, H_LAYER0), h.H(2, H_GROUP);
      add(H_XRECORD, DwgtR13Object(500, H_XRECORD, b, h));
    }
    {
      DwgtBits b, h;
      // The data are 8 + 3 = 11 bits, not whole bytes, so a reader has to keep the length in bits
      // to find where the handles begin.
      b.BS(1), b.Bits(0x5A, 8), b.Bits(5, 3);
      h.H(4, H_NAMED_DICT), h.H(4, H_NAMED_DICT), h.HN(3, 0, 0), h.H(4, H_LAYER_OFF);
      add(H_PROXY, DwgtR13Object(501, H_PROXY, b, h));
    }
    // This call also fills control_bytes, and both bit streams must be set before file.Build reads
    // them.
    file.header = HeaderBits();
    file.classes = ClassBits();
    return file.Build();
  }
};

#endif
