/*
** dwg_templates.cpp -- the default templates of a new drawing: the header
** record, the VPORT, VIEW, DIMSTYLE and MLINESTYLE records, and the
** default initialisers that copy them or fill a record field by field.
** The values are the published defaults of a new imperial drawing;
** drawingfile/README.md names their sources.
*/
#include <cstring>

#include "drawingfile/drawing/dwg_drawing_int.h"

/* Copies the text of from (at most from_size bytes, up to its NUL) into a
** field of to_size bytes, cut to to_size - 1 and padded with NULs. */
void dwg__CopyText(char *to, size_t to_size, const char *from, size_t from_size)
{
  // The from_size limit allows a source field that is full and has no NUL. For to_size 4 and the
  // text ABCDE, n is 3 and the field becomes ABC and a NUL. A null source gives an empty field.
  // The destination needs at least one byte, as to_size - 1 would wrap at 0.
  size_t n = from ? strnlen(from, from_size < to_size - 1 ? from_size : to_size - 1) : 0;
  memcpy(to, from, n);
  memset(to + n, 0, to_size - n);
}

// The field must be a true array, since sizeof on a pointer would give the pointer's size. The
// length of -1 becomes the largest size_t, so the text must end in a NUL.
#define DWG__SET(field, text) dwg__CopyText(field, sizeof field, text, (size_t)-1)

static void dwg__Point2(double *p, double x, double y)
{
  p[0] = x;
  p[1] = y;
}

static void dwg__Point3(double *p, double x, double y, double z)
{
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

static dwg_HeaderRecord dwg__MakeHeader(void)
{
  dwg_HeaderRecord h;
  // Every field not set below is zero, handles included: those belong to one drawing and cannot be
  // part of a template.
  memset(&h, 0, sizeof h);
  h.attmode = 1;
  h.attreq = 1;
  h.blipmode = 1;
  h.cecolor = 256;
  h.celtscale = 1.0;
  h.cmlscale = 1.0;
  h.dimaltd = 2;
  h.dimaltf = 25.4;
  h.dimalttd = 2;
  h.dimaltu = 2;
  h.dimaso = 1;
  h.dimasz = 0.18;
  h.dimcen = 0.09;
  h.dimdec = 4;
  h.dimdli = 0.38;
  h.dimexe = 0.18;
  h.dimexo = 0.0625;
  h.dimfit = 3;
  h.dimgap = 0.09;
  h.dimlfac = 1.0;
  h.dimscale = 1.0;
  h.dimsho = 1;
  h.dimtdec = 4;
  h.dimtfac = 1.0;
  h.dimtih = 1;
  h.dimtoh = 1;
  h.dimtolj = 1;
  h.dimtxt = 0.18;
  h.dimunit = 2;
  h.dragmode = 2;
  h.dwgcodepage = dwg__Names.codepage;
  // The extents start inside out, minimum at 1e20 and maximum at -1e20, which marks them as empty:
  // the first real point is below the one and above the other in x and y.
  dwg__Point3(h.extmin, 1e20, 1e20, 0.0);
  dwg__Point3(h.extmax, -1e20, -1e20, 0.0);
  h.fillmode = 1;
  h.handling = 1;
  h.lens_length = 50.0;
  dwg__Point2(h.limmax, 12.0, 9.0);
  h.ltscale = 1.0;
  h.lunits = 2;
  h.luprec = 4;
  h.maxactvp = 16;
  DWG__SET(h.menu, "acad");
  h.mirrtext = 1;
  dwg__Point3(h.pextmin, 1e20, 1e20, 1e20);
  dwg__Point3(h.pextmax, -1e20, -1e20, -1e20);
  h.pickstyle = 1;
  dwg__Point2(h.plimmax, 12.0, 9.0);
  h.psltscale = 1;
  dwg__Point3(h.pucsxdir, 1.0, 0.0, 0.0);
  dwg__Point3(h.pucsydir, 0.0, 1.0, 0.0);
  h.regenmode = 1;
  h.shadedge = 3;
  h.shadedif = 70;
  h.sketchinc = 0.1;
  dwg__Point2(h.snapunit, 1.0, 1.0);
  h.splinesegs = 8;
  h.splinetype = 6;
  h.surftab1 = 6;
  h.surftab2 = 6;
  h.surftype = 6;
  h.surfu = 6;
  h.surfv = 6;
  h.textsize = 0.2;
  h.tilemode = 1;
  h.tracewid = 0.05;
  h.treedepth = 3020;
  dwg__Point3(h.ucsxdir, 1.0, 0.0, 0.0);
  dwg__Point3(h.ucsydir, 0.0, 1.0, 0.0);
  h.usrtimer = 1;
  // Centre and height agree with the limits of 12 by 9 set above: half of each side is 6 and 4.5,
  // and the height is 9. The VPORT and VIEW templates repeat these numbers, so change them
  // together.
  dwg__Point3(h.viewctr, 6.0, 4.5, 0.0);
  h.viewsize = 9.0;
  dwg__Point3(h.view_dir, 0.0, 0.0, 1.0);
  h.worldview = 1;
  h.r13_reals[0] = 412148564080.0;
  h.r13_reals[1] = 1.0;
  h.r13_reals[2] = 1.0;
  h.r13_reals[3] = 1.0;
  h.r13_longs[0] = 24;
  return h;
}

static dwg_VportRecord dwg__MakeVport(void)
{
  dwg_VportRecord v;
  memset(&v, 0, sizeof v);
  // Set to -1 in the symbol-table records here, so a record that was merely zeroed does not equal
  // a default one.
  v.xref_index = -1;
  dwg__Point2(v.upper_right, 1.0, 1.0);
  dwg__Point2(v.snap_spacing, 1.0, 1.0);
  dwg__Point2(v.centre, 6.0, 4.5);
  dwg__Point3(v.direction, 0.0, 0.0, 1.0);
  v.height = 9.0;
  v.circle_zoom = 100;
  v.fast_zoom = 1;
  v.ucs_icon = 3;
  // Width over height, 12 / 9 or about 1.333; the view below stores the width itself.
  v.aspect = 12.0 / 9.0;
  v.lens_length = 50.0;
  return v;
}

static dwg_ViewRecord dwg__MakeView(void)
{
  dwg_ViewRecord v;
  memset(&v, 0, sizeof v);
  v.xref_index = -1;
  dwg__Point2(v.centre, 6.0, 4.5);
  dwg__Point3(v.direction, 0.0, 0.0, 1.0);
  v.height = 9.0;
  v.width = 12.0;
  v.lens_length = 50.0;
  return v;
}

/* The DIMSTYLE template takes every dimension variable from the header
** template: the two hold the same published defaults. */
static dwg_DimstyleRecord dwg__MakeDimstyle(void)
{
  dwg_DimstyleRecord d;
  memset(&d, 0, sizeof d);
  d.xref_index = -1;
  DWG__SET(d.name, dwg__Names.standard);
  // Built afresh here, which needs no order between the two templates. The field copy leaves name
  // and xref_index alone. It also leaves out dimtxsty, so that handle stays null until
  // dwg_DimstyleDefaults fills it.
  dwg_HeaderRecord h = dwg__MakeHeader();
  dwg__DimstyleFromHeaderFields(&h, &d);
  return d;
}

static dwg_MlineStyleRecord dwg__MakeMlineStyle(void)
{
  dwg_MlineStyleRecord m;
  memset(&m, 0, sizeof m);
  DWG__SET(m.name, dwg__Names.standard);
  m.fill_colour = 256;
  // Angles are in radians, so this is 90 degrees. The handle, the owner and the elements stay
  // empty for the caller, as in dwg_CreateStandardObjects.
  m.start_angle = DWG_PI / 2;
  m.end_angle = DWG_PI / 2;
  return m;
}

void dwg_HeaderDefaults(dwg_HeaderRecord *record)
{
  // The template is built on the first call and copied from then on, as in the functions below.
  // Being local, it does not depend on the order in which static objects of different source files
  // are initialised.
  static const dwg_HeaderRecord tmpl = dwg__MakeHeader();
  *record = tmpl;
}

void dwg_VportDefaults(dwg_VportRecord *record)
{
  static const dwg_VportRecord tmpl = dwg__MakeVport();
  *record = tmpl;
}

void dwg_ViewDefaults(dwg_ViewRecord *record)
{
  static const dwg_ViewRecord tmpl = dwg__MakeView();
  *record = tmpl;
}

void dwg_MlineStyleDefaults(dwg_MlineStyleRecord *record)
{
  static const dwg_MlineStyleRecord tmpl = dwg__MakeMlineStyle();
  *record = tmpl;
}

void dwg__DimstyleTemplate(dwg_DimstyleRecord *record)
{
  static const dwg_DimstyleRecord tmpl = dwg__MakeDimstyle();
  *record = tmpl;
}

void dwg_LtypeDefaults(dwg_LtypeRecord *record)
{
  // Filled field by field with no static template, since little differs from zero; name and handle
  // are left for the caller.
  memset(record, 0, sizeof *record);
  record->xref_index = -1;
  record->alignment = 'A';
}

void dwg_StyleDefaults(dwg_StyleRecord *record)
{
  memset(record, 0, sizeof *record);
  record->xref_index = -1;
  record->width_factor = 1.0;
}

void dwg_UcsDefaults(dwg_UcsRecord *record)
{
  memset(record, 0, sizeof *record);
  record->xref_index = -1;
  // The axes need real directions, as zero vectors would span no plane; these are the world x and
  // y axes, with the origin at zero.
  dwg__Point3(record->x_axis, 1.0, 0.0, 0.0);
  dwg__Point3(record->y_axis, 0.0, 1.0, 0.0);
}

void dwg_AppidDefaults(dwg_AppidRecord *record)
{
  memset(record, 0, sizeof *record);
  record->xref_index = -1;
}

/* Copies each dimension variable of the header into the DIMSTYLE field of
** the same name; texts are cut to the narrower field. */
void dwg__DimstyleFromHeaderFields(const dwg_HeaderRecord *h, dwg_DimstyleRecord *d)
{
// The cast takes the type of the DIMSTYLE field, so a value is converted, and narrowed if that
// type is smaller. Both macros work on h and d by name and end with this function.
#define DWG__DIM(f) d->f = (decltype(d->f))h->f
// Passing the size of the header field keeps the copy inside it when the text fills it without a
// NUL.
#define DWG__DIMTEXT(f) dwg__CopyText(d->f, sizeof d->f, h->f, sizeof h->f)
  // A new dimension variable needs a line here to reach the DIMSTYLE template and
  // dwg_DimstyleFromHeader. The header's dimaso and dimsho are not copied.
  DWG__DIM(dimalt);
  DWG__DIM(dimaltd);
  DWG__DIM(dimaltf);
  DWG__DIMTEXT(dimapost);
  DWG__DIM(dimasz);
  DWG__DIMTEXT(dimblk);
  DWG__DIMTEXT(dimblk1);
  DWG__DIMTEXT(dimblk2);
  DWG__DIM(dimcen);
  DWG__DIM(dimclrd);
  DWG__DIM(dimclre);
  DWG__DIM(dimclrt);
  DWG__DIM(dimdle);
  DWG__DIM(dimdli);
  DWG__DIM(dimexe);
  DWG__DIM(dimexo);
  DWG__DIM(dimgap);
  DWG__DIM(dimlfac);
  DWG__DIM(dimlim);
  DWG__DIMTEXT(dimpost);
  DWG__DIM(dimrnd);
  DWG__DIM(dimsah);
  DWG__DIM(dimscale);
  DWG__DIM(dimse1);
  DWG__DIM(dimse2);
  DWG__DIM(dimtfac);
  DWG__DIM(dimtih);
  DWG__DIM(dimtm);
  DWG__DIM(dimtoh);
  DWG__DIM(dimtofl);
  DWG__DIM(dimtol);
  DWG__DIM(dimtp);
  DWG__DIM(dimtsz);
  DWG__DIM(dimtxt);
  DWG__DIM(dimtvp);
  DWG__DIM(dimsoxd);
  DWG__DIM(dimtad);
  DWG__DIM(dimtix);
  DWG__DIM(dimzin);
  DWG__DIM(dimalttd);
  DWG__DIM(dimalttz);
  DWG__DIM(dimaltu);
  DWG__DIM(dimaltz);
  DWG__DIM(dimaunit);
  DWG__DIM(dimdec);
  DWG__DIM(dimfit);
  DWG__DIM(dimjust);
  DWG__DIM(dimsd1);
  DWG__DIM(dimsd2);
  DWG__DIM(dimtdec);
  DWG__DIM(dimtolj);
  DWG__DIM(dimtzin);
  DWG__DIM(dimunit);
  DWG__DIM(dimupt);
#undef DWG__DIM
#undef DWG__DIMTEXT
}
