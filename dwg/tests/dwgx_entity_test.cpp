// Every entity kind handed to the library: a table of records built in the
// drawing database, saved, and read back from the library's model space
// field by field.
#include <cmath>
#include <cstring>
#include <functional>

#include "dwgx_fixture.h"

namespace {

// Adds to the database fixture what the case table needs: Make builds a record before the save,
// Reals decodes a stream after it. The table's functions get the fixture by reference, since New,
// Str and StreamBytes are reached through it.
struct DwgxEntities : DwgxDb {
  // One record of the type; fill sets its fields.
  template <class R> MDA_PTR Make(int family, std::function<void(R *)> fill)
  {
    // R must be the record type that belongs to the family: the cast is unchecked, so a wrong pair
    // would write fields at the wrong offsets. The same R serves several families, as txl_SolidRec
    // does for TRACE, SOLID and 3DFACE.
    MDA_PTR p;
    R *r = (R *)New(TXL_RT(family, 0), &p);
    // The record is filled between New and Done, and r is not used after Done. Callers keep the
    // MDA_PTR, which the test later turns into a handle.
    fill(r);
    Done(p);
    return p;
  }
  // Reads a stream as doubles in the machine's own byte order. The size is divided by 8 and
  // rounded down, so 20 bytes would give 2 values and the last 4 bytes would be dropped. A check
  // that compares the whole vector still notices a missing value.
  std::vector<double> Reals(const std::string &bytes)
  {
    std::vector<double> out(bytes.size() / 8);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    // Copying also avoids reading doubles through a char buffer that need not be aligned for them.
    if (!out.empty()) memcpy(out.data(), bytes.data(), out.size() * 8);
    return out;
  }
};

// One row of the table. make runs before the save and returns the record's pointer; check runs
// after it on the entity read back. The two share no state, so the expected values are written out
// again in check.
struct Case {
  const char *what;
  int kind;
  std::function<MDA_PTR(DwgxEntities &)> make;
  std::function<void(DwgxEntities &, const DwgEntity &)> check;
};

// Built once, on the first call, and the same list afterwards. The order of the rows matters:
// records are made in it, and the test pairs row i with the entity at place i in model space.
const std::vector<Case> &Cases()
{
  static const std::vector<Case> cases = {
    {"LINE", DWG_LINE,
     [](DwgxEntities &t) {
       return t.Make<txl_LineRec>(TXL_FAM_LINE, [](txl_LineRec *r) {
         Set3(r->start, 1, 2, 3);
         Set3(r->end, -4, 5.5, 0);
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.line.start, 1, 2, 3);
       EXPECT_P3(e.d.line.end, -4, 5.5, 0);
     }},
    {"3DLINE", DWG_3DLINE,
     [](DwgxEntities &t) {
       return t.Make<txl_LineRec>(TXL_FAM_3DLINE, [](txl_LineRec *r) { Set3(r->end, 1, 1, 1); });
     },
     [](DwgxEntities &, const DwgEntity &e) { EXPECT_P3(e.d.line.end, 1, 1, 1); }},
    {"POINT at -90 degrees", DWG_POINT,
     [](DwgxEntities &t) {
       return t.Make<txl_PointRec>(TXL_FAM_POINT, [](txl_PointRec *r) {
         Set3(r->location, 7, 8, 9);
         // Degrees go in and radians come out, brought into one turn: -90 becomes 270, which is
         // 1.5 pi. The comparison is exact, so a conversion that rounds differently would fail
         // here.
         r->xangle = -90;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.point.location, 7, 8, 9);
       EXPECT_EQ(e.d.point.x_angle, 1.5 * M_PI);
     }},
    {"CIRCLE", DWG_CIRCLE,
     [](DwgxEntities &t) {
       return t.Make<txl_CircleRec>(TXL_FAM_CIRCLE, [](txl_CircleRec *r) {
         Set3(r->centre, 1, 1, 0);
         r->radius = 2.5;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.circle.centre, 1, 1, 0);
       EXPECT_EQ(e.d.circle.radius, 2.5);
     }},
    {"ARC from 0 to 360", DWG_ARC,
     [](DwgxEntities &t) {
       return t.Make<txl_ArcRec>(TXL_FAM_ARC, [](txl_ArcRec *r) {
         r->radius = 3;
         r->start_angle = 0;
         // A full turn must stay one: 360 comes back as 2 pi. Folding it to 0 would make start and
         // end equal and lose the sweep.
         r->end_angle = 360;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_EQ(e.d.arc.radius, 3);
       EXPECT_EQ(e.d.arc.start, 0);
       EXPECT_EQ(e.d.arc.end, 2 * M_PI);
     }},
    {"ARC from -90 to 450", DWG_ARC,
     [](DwgxEntities &t) {
       return t.Make<txl_ArcRec>(TXL_FAM_ARC, [](txl_ArcRec *r) {
         r->radius = 1;
         // Both ends lie outside one turn, on either side: -90 + 360 = 270 gives 1.5 pi, and 450 -
         // 360 = 90 gives 0.5 pi. The end may come out smaller than the start.
         r->start_angle = -90;
         r->end_angle = 450;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_EQ(e.d.arc.start, 1.5 * M_PI);
       EXPECT_EQ(e.d.arc.end, 0.5 * M_PI);
     }},
    {"TRACE", DWG_TRACE,
     [](DwgxEntities &t) {
       return t.Make<txl_SolidRec>(TXL_FAM_TRACE, [](txl_SolidRec *r) {
         // The corners differ from one another, (0,0,0), (1,2,0), (2,4,0), (3,6,0), so a changed
         // corner order would show.
         for (int i = 0; i < 4; i++) Set3(r->corner[i], i, 2 * i, 0);
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       for (int i = 0; i < 4; i++) EXPECT_P3(e.d.trace.corners[i], i, 2 * i, 0);
     }},
    {"SOLID", DWG_SOLID,
     [](DwgxEntities &t) {
       // Only the last corner is set, which a loop that stops short would miss. SOLID is read back
       // through the same member as TRACE.
       return t.Make<txl_SolidRec>(TXL_FAM_SOLID, [](txl_SolidRec *r) { Set3(r->corner[3], 9, 9, 9); });
     },
     [](DwgxEntities &, const DwgEntity &e) { EXPECT_P3(e.d.trace.corners[3], 9, 9, 9); }},
    {"3DFACE", DWG_3DFACE,
     [](DwgxEntities &t) {
       return t.Make<txl_SolidRec>(TXL_FAM_3DFACE, [](txl_SolidRec *r) {
         Set3(r->corner[2], 1, 2, 3);
         // 5 is 4 + 1, two bits with a gap between them, so the value must pass as a mask and not
         // as a yes or no.
         r->edge_flags = 5;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.face.corners[2], 1, 2, 3);
       EXPECT_EQ(e.d.face.invisible, 5);
     }},
    {"TEXT of a named style", DWG_TEXT,
     [](DwgxEntities &t) {
       return t.Make<txl_TextRec>(TXL_FAM_TEXT, [&t](txl_TextRec *r) {
         Set3(r->insert, 1, 2, 0);
         r->height = 2.5;
         t.Str(r, &r->value, "Hello");
         // More than one turn: 450 - 360 = 90 degrees, read back as 0.5 pi.
         r->rotation = 450;
         r->width = 0.8;
         r->oblique = -15;
         // The name must be in the style table by the time of the save; the test adds ROMANS there
         // before it makes the records.
         strcpy(r->style, "ROMANS");
         r->generation = 2;
         r->hjust = 1;
         r->vjust = 3;
         Set3(r->align, 4, 5, 6);
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       const dwg_TextData &x = e.d.text;
       EXPECT_P3(x.insert, 1, 2, 0);
       EXPECT_EQ(x.options.height, 2.5);
       EXPECT_STREQ(x.text, "Hello");
       EXPECT_EQ(x.options.rotation, 0.5 * M_PI);
       EXPECT_EQ(x.options.width_factor, 0.8);
       // -15 degrees becomes 345. This check allows a tiny difference because the order of
       // multiplying and dividing can change the last bit of the result.
       EXPECT_NEAR(x.options.oblique, 345 * M_PI / 180, 1e-15);
       EXPECT_EQ(x.options.generation, 2);
       EXPECT_EQ(x.options.halign, 1);
       EXPECT_EQ(x.options.valign, 3);
       EXPECT_EQ(x.options.align_x, 4);
       EXPECT_EQ(x.options.align_y, 5);   // its z is not kept
       dwg_Handle romans;
       ASSERT_EQ(dwg_StyleFind(dwgx_Save.slot, "ROMANS", &romans), 1);
       // The record holds a style name but the library holds a handle, so the check looks the name
       // up itself and compares handles.
       EXPECT_TRUE(SameHandle(x.options.style, romans));
       (void)t;
     }},
    {"TEXT without a style", DWG_TEXT,
     [](DwgxEntities &t) {
       return t.Make<txl_TextRec>(TXL_FAM_TEXT, [&t](txl_TextRec *r) { t.Str(r, &r->value, "x"); });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       // With no style set, a TEXT takes the style the header names as current. The ATTDEF case
       // below differs: it ends up with STANDARD.
       EXPECT_TRUE(SameHandle(e.d.text.options.style, dwgx_Save.header->textstyle));
     }},
    {"ATTDEF", DWG_ATTDEF,
     [](DwgxEntities &t) {
       return t.Make<txl_AttdefRec>(TXL_FAM_ATTDEF, [&t](txl_AttdefRec *r) {
         // Three different strings, so that swapping value, prompt and tag between the two layouts
         // would fail the check.
         t.Str(r, &r->default_value, "value");
         t.Str(r, &r->prompt, "prompt");
         t.Str(r, &r->tag, "TAG");
         r->flags = 8;
         r->field_length = 12;
         r->height = 1.5;
         r->vjust = 2;
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       const dwg_AttdefData &x = e.d.attdef;
       EXPECT_STREQ(x.prompt, "prompt");
       EXPECT_STREQ(x.tag, "TAG");
       EXPECT_STREQ(x.value, "value");
       EXPECT_EQ(x.flags, 8);
       EXPECT_EQ(x.field_length, 12);
       EXPECT_EQ(x.options.height, 1.5);
       EXPECT_EQ(x.options.valign, 2);
       // No style: the library's default, the first text style.
       dwg_Handle first;
       ASSERT_EQ(dwg_StyleFind(dwgx_Save.slot, "STANDARD", &first), 1);
       EXPECT_TRUE(SameHandle(x.options.style, first));
     }},
    {"ELLIPSE", DWG_ELLIPSE,
     [](DwgxEntities &t) {
       return t.Make<txl_EllipseRec>(TXL_FAM_ELLIPSE, [](txl_EllipseRec *r) {
         Set3(r->centre, 1, 2, 3);
         Set3(r->major, 4, 0, 0);
         r->ratio = 0.5;
         r->start_param = 0.25;
         r->end_param = 7;   // parameters are no angles: kept as they are
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.ellipse.centre, 1, 2, 3);
       EXPECT_P3(e.d.ellipse.major, 4, 0, 0);
       EXPECT_EQ(e.d.ellipse.ratio, 0.5);
       EXPECT_EQ(e.d.ellipse.start, 0.25);
       // 7 is more than 2 pi (about 6.283); folded like an angle it would come back as about
       // 0.717.
       EXPECT_EQ(e.d.ellipse.end, 7);
     }},
    {"RAY", DWG_RAY,
     [](DwgxEntities &t) {
       return t.Make<txl_RayRec>(TXL_FAM_RAY, [](txl_RayRec *r) {
         Set3(r->point, 1, 2, 3);
         Set3(r->direction, 0, 1, 0);
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.ray.base, 1, 2, 3);
       EXPECT_P3(e.d.ray.direction, 0, 1, 0);
     }},
    {"XLINE", DWG_XLINE,
     [](DwgxEntities &t) {
       // RAY and XLINE use one record type and one member on the library's side, so only the kind
       // tells them apart.
       return t.Make<txl_RayRec>(TXL_FAM_XLINE, [](txl_RayRec *r) { Set3(r->direction, 0, 0, 1); });
     },
     [](DwgxEntities &, const DwgEntity &e) { EXPECT_P3(e.d.ray.direction, 0, 0, 1); }},
    {"MTEXT of three chunks", DWG_MTEXT,
     [](DwgxEntities &t) {
       return t.Make<txl_MtextRec>(TXL_FAM_MTEXT, [](txl_MtextRec *r) {
         r->chunk_count = 3;
         // One block holds all three chunks, each TXL_MTEXT_CHUNK bytes wide. A chunk's text ends
         // at its NUL or at the chunk's full width, whichever comes first.
         EXPECT_EQ(mda_AllocMemory(0, r, 3 * TXL_MTEXT_CHUNK, &r->chunks), 0);
         memset(r->chunks[0], 'a', TXL_MTEXT_CHUNK);   // a whole chunk: no NUL of its own
         strcpy(r->chunks[1], "bc");
         strcpy(r->chunks[2], "d");
         Set3(r->insert, 1, 2, 3);
         Set3(r->xdir, 0, 1, 0);
         r->height = 2;
         r->width = 30;
         r->attachment = 5;
         r->direction = 3;
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       const dwg_MtextData &x = e.d.mtext;
       // The chunks are joined without separators, padding or a closing NUL: 256 + 2 + 1 = 259
       // bytes. Reading the first chunk as a plain C string would run on into the second and
       // repeat "bc".
       EXPECT_EQ(t.StreamBytes(x.data), std::string(256, 'a') + "bcd");
       EXPECT_P3(x.insert, 1, 2, 3);
       EXPECT_P3(x.x_dir, 0, 1, 0);
       EXPECT_EQ(x.height, 2);
       EXPECT_EQ(x.width, 30);
       EXPECT_EQ(x.attachment, 5);
       EXPECT_EQ(x.direction, 3);
     }},
    {"rational SPLINE", DWG_SPLINE,
     [](DwgxEntities &t) {
       return t.Make<txl_SplineRec>(TXL_FAM_SPLINE, [](txl_SplineRec *r) {
         r->degree = 2;
         // 4 is the bit that makes the spline rational and so brings the weights into the stream;
         // 4 | 8 is the 12 expected below.
         r->flags = 4 | 8;
         // The counts agree with one another: 3 control points + degree 2 + 1 = 6 knots. Each
         // array below is allocated to its count, so a count changed alone would have the save
         // read past its array.
         r->knot_count = 6;
         r->ctrl_count = 3;
         r->fit_count = 1;
         r->knot_tol = 1e-7;
         EXPECT_EQ(mda_AllocMemory(0, r, 6 * sizeof(double), &r->knots), 0);
         EXPECT_EQ(mda_AllocMemory(0, r, 3 * sizeof(double[3]), &r->ctrl), 0);
         EXPECT_EQ(mda_AllocMemory(0, r, 3 * sizeof(double), &r->weights), 0);
         EXPECT_EQ(mda_AllocMemory(0, r, 1 * sizeof(double[3]), &r->fit), 0);
         const double knots[] = {0, 0, 0, 1, 1, 1};
         memcpy(r->knots, knots, sizeof knots);
         // Gives the points (0,0,0), (1,1,0), (2,4,0) with weights 1, 2, 3, so that a weight
         // stored beside the wrong point can be seen.
         for (int i = 0; i < 3; i++) {
           Set3(r->ctrl[i], i, i * i, 0);
           r->weights[i] = 1 + i;
         }
         Set3(r->fit[0], 5, 6, 7);
         Set3(r->start_tangent, 1, 0, 0);
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       const dwg_SplineData &x = e.d.spline;
       EXPECT_EQ(x.degree, 2);
       EXPECT_EQ(x.flags, 12);
       EXPECT_EQ(x.knot_count, 6);
       EXPECT_EQ(x.control_count, 3);
       EXPECT_EQ(x.fit_count, 1);
       EXPECT_EQ(x.knot_tolerance, 1e-7);
       EXPECT_P3(x.start_tangent, 1, 0, 0);
       // The stream holds the knots, then each control point followed by its own weight, then the
       // fit points: 6 + 3 * 4 + 3 = 21 reals. The weights are interleaved here, although the
       // record keeps them in an array of their own.
       EXPECT_EQ(t.Reals(t.StreamBytes(x.data)),
                 (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 2, 2, 4, 0, 3, 5, 6, 7}));
     }},
    {"SPLINE not rational, with weights stored", DWG_SPLINE,
     [](DwgxEntities &t) {
       return t.Make<txl_SplineRec>(TXL_FAM_SPLINE, [](txl_SplineRec *r) {
         r->degree = 1;
         r->ctrl_count = 2;
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(double[3]), &r->ctrl), 0);
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(double), &r->weights), 0);
         Set3(r->ctrl[1], 1, 1, 1);
         // The rational bit is not set in flags, so these weights must be left out. 9 appears
         // nowhere else in the record and would stand out in the stream.
         r->weights[0] = r->weights[1] = 9;
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       // Two points of three reals make six values; with the weights there would be eight.
       EXPECT_EQ(t.Reals(t.StreamBytes(e.d.spline.data)), (std::vector<double>{0, 0, 0, 1, 1, 1}));
     }},
    {"LEADER", DWG_LEADER,
     [](DwgxEntities &t) {
       return t.Make<txl_LeaderRec>(TXL_FAM_LEADER, [](txl_LeaderRec *r) {
         r->text_height = 2;
         r->text_width = 3;
         r->arrowhead = 1;
         r->path_type = 0;
         r->creation = 3;
         // hook_dir and hook come back as reserved1 and reserved2. They are given different
         // values, 1 and 0, so that an exchange would show.
         r->hook_dir = 1;
         r->hook = 0;
         r->byblock_colour = 5;
         r->vertex_count = 2;
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(double[3]), &r->vertices), 0);
         Set3(r->vertices[0], 1, 2, 3);
         Set3(r->vertices[1], 4, 5, 6);
         Set3(r->horiz_dir, 0, 1, 0);
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       const dwg_LeaderData &x = e.d.leader;
       EXPECT_EQ(x.text_height, 2);
       EXPECT_EQ(x.text_width, 3);
       EXPECT_EQ(x.arrowhead, 1);
       EXPECT_EQ(x.path_type, 0);
       EXPECT_EQ(x.creation, 3);
       EXPECT_EQ(x.reserved1, 1);
       EXPECT_EQ(x.reserved2, 0);
       EXPECT_EQ(x.colour, 5);
       EXPECT_EQ(x.vertex_count, 2);
       EXPECT_P3(x.horizontal, 0, 1, 0);
       EXPECT_EQ(t.Reals(t.StreamBytes(x.data)), (std::vector<double>{1, 2, 3, 4, 5, 6}));
     }},
    {"MLINE", DWG_MLINE,
     [](DwgxEntities &t) {
       return t.Make<txl_MlineRec>(TXL_FAM_MLINE, [](txl_MlineRec *r) {
         r->scale = 2;
         r->justification = 1;
         r->flags = 3;
         // element_count is the length of the elements array in a vertex, and vertex_count that of
         // the vertices. Both must match the allocations below.
         r->element_count = 2;
         r->vertex_count = 1;
         Set3(r->start, 1, 1, 0);
         EXPECT_EQ(mda_AllocMemory(0, r, sizeof(txl_MlineVertex), &r->vertices), 0);
         txl_MlineVertex *v = &r->vertices[0];
         Set3(v->position, 1, 1, 0);
         Set3(v->direction, 1, 0, 0);
         Set3(v->miter, 0, 1, 0);
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(txl_MlineElement), &v->elements), 0);
         // The two elements are opposites: the first has params and no fills, the second a fill
         // and no params. The counts left unset are expected to read back as 0, so the case relies
         // on zeroed memory.
         v->elements[0].param_count = 2;
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(double), &v->elements[0].params), 0);
         v->elements[0].params[0] = 0.5;
         v->elements[0].params[1] = 0.75;
         v->elements[1].fill_count = 1;
         EXPECT_EQ(mda_AllocMemory(0, r, sizeof(double), &v->elements[1].fills), 0);
         v->elements[1].fills[0] = 9;
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       const dwg_MlineData &x = e.d.mline;
       EXPECT_EQ(x.scale, 2);
       EXPECT_EQ(x.justification, 1);
       EXPECT_EQ(x.flags, 3);
       EXPECT_EQ(x.element_count, 2);
       EXPECT_EQ(x.vertex_count, 1);
       std::string b = t.StreamBytes(x.data);
       // Nine reals for the vertex (72), then for each element a 2-byte count and its params, and
       // a 2-byte count and its fills: 2 + 16 + 2 for the first, 2 + 2 + 8 for the second, 104 in
       // all. An ASSERT, because the fixed offsets below need that length.
       ASSERT_EQ(b.size(), 72u + 2 + 16 + 2 + 2 + 2 + 8);
       EXPECT_EQ(t.Reals(b.substr(0, 72)), (std::vector<double>{1, 1, 0, 1, 0, 0, 0, 1, 0}));
       int16_t n;
       // The counts are 16 bits wide and the data is packed without padding, so they are copied
       // out instead of read through a pointer.
       memcpy(&n, b.data() + 72, 2);
       EXPECT_EQ(n, 2);
       EXPECT_EQ(t.Reals(b.substr(74, 16)), (std::vector<double>{0.5, 0.75}));
       memcpy(&n, b.data() + 90, 2);
       EXPECT_EQ(n, 0);   // fills of the first element
       memcpy(&n, b.data() + 94, 2);
       EXPECT_EQ(n, 1);   // fills of the second
       EXPECT_EQ(t.Reals(b.substr(96, 8)), (std::vector<double>{9}));
     }},
    {"TOLERANCE", DWG_TOLERANCE,
     [](DwgxEntities &t) {
       return t.Make<txl_ToleranceRec>(TXL_FAM_TOLERANCE, [&t](txl_ToleranceRec *r) {
         Set3(r->insert, 1, 2, 3);
         Set3(r->xdir, 0, 1, 0);
         // The backslash and the %% sequence must come through as typed, with no expansion on the
         // way.
         t.Str(r, &r->text, "{\\Fgdt;j}%%v0.1");
       });
     },
     [](DwgxEntities &, const DwgEntity &e) {
       EXPECT_P3(e.d.tolerance.insert, 1, 2, 3);
       EXPECT_P3(e.d.tolerance.x_dir, 0, 1, 0);
       EXPECT_STREQ(e.d.tolerance.text, "{\\Fgdt;j}%%v0.1");
     }},
    {"3DSOLID", DWG_3DSOLID,
     [](DwgxEntities &t) {
       return t.Make<txl_ModelerRec>(TXL_FAM_3DSOLID, [&t](txl_ModelerRec *r) {
         r->record_count = 2;
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(txl_ModelerRecord), &r->records), 0);
         // "ABC" as DXF carries it, and a line continued by a group 3.
         r->records[0].line_count = 1;
         EXPECT_EQ(mda_AllocMemory(0, r, sizeof(char *), &r->records[0].lines), 0);
         t.Str(r, &r->records[0].lines[0], "\x5E\x5D\x5C");
         r->records[1].line_count = 2;
         EXPECT_EQ(mda_AllocMemory(0, r, 2 * sizeof(char *), &r->records[1].lines), 0);
         // The space at the end of the first piece belongs to the text; trimming it would turn "A
         // B" into "AB".
         t.Str(r, &r->records[1].lines[0], "\x5E ");
         t.Str(r, &r->records[1].lines[1], "\x5D");
       });
     },
     [](DwgxEntities &t, const DwgEntity &e) {
       // CR LF closes each record, not each stored line: the second record's two lines are joined
       // first and give "A B". The space is the same before and after decoding.
       EXPECT_EQ(t.StreamBytes(e.d.modeler.data), "ABC\r\nA B\r\n");
     }},
  };
  return cases;
}

// Saves the whole table in one database, so the cases also show that one record's data does not
// disturb the next. The tables and records must be complete before Begin, since the checks read
// what it handed over.
TEST_F(DwgxEntities, EachKindFieldByField)
{
  // Version 13 is needed because the table includes kinds from ELLIPSE to 3DSOLID, which the DXF
  // test counts only in a database of that version.
  MakeDwg(13);
  BasicTables();
  Table(TXL_TBL_STYLE, {StyleEntry("ROMANS", 2, "romans")});
  std::vector<MDA_PTR> records;
  for (const Case &c : Cases()) records.push_back(c.make(*this));
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> got = ModelSpace();
  // Must stop the test on a mismatch: the loop below uses one index for got, records and Cases().
  // A refused or doubled record would shift all the later pairs.
  ASSERT_EQ(got.size(), Cases().size());
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(Cases()[i].what);
    EXPECT_EQ(got[i].h.kind, Cases()[i].kind);
    // Shows that the entity kept its record's handle and its place in the order.
    EXPECT_TRUE(SameHandle(got[i].h.handle, HandleOf(records[i])));
    Cases()[i].check(*this, got[i]);
  }
}

// The fields every entity shares.
TEST_F(DwgxEntities, CommonProperties)
{
  MakeDwg(12);
  BasicTables();
  Table(TXL_TBL_LAYER, {LayerEntry("WALLS", 3, "CONTINUOUS")});
  // Each row gives the fields to store, then the colour and flags expected back. The rows cover
  // default, zero, reversed and tilted extrusions, an empty linetype, a layer name in lower case,
  // and names that no table holds.
  const struct {
    int colour, paper, invisible;
    double extrusion[3];
    const char *layer, *ltype;
    int colour_out, flags;
  } cases[] = {
    {0, 0, 0, {0, 0, 1}, "WALLS", "BYLAYER", 0, 0},
    {7, 0, 0, {0, 0, 0}, "WALLS", "", 7, 0},
    {256, 0, 1, {0, 0, -1}, "0", "CONTINUOUS", 256, DWG_ENT_EXTRUSION | DWG_ENT_INVISIBLE},
    {-3, 1, 0, {0.6, 0, 0.8}, "walls", "BYBLOCK", -3, DWG_ENT_PAPER_SPACE | DWG_ENT_EXTRUSION},
    {5, 0, 0, {0, 0, 1}, "NO_SUCH_LAYER", "NO_SUCH_LTYPE", 5, 0},
  };
  std::vector<MDA_PTR> p;
  for (const auto &c : cases) {
    MDA_PTR ptr;
    txl_LineRec *r = (txl_LineRec *)New(TXL_RT(TXL_FAM_LINE, 0), &ptr);
    r->p.eh.colour = c.colour;
    // Decides the space: the one row with paper set leaves model space and is read from the paper
    // list.
    r->p.eh.paperspace = c.paper;
    r->p.eh.invisible = c.invisible;
    r->p.eh.thickness = 1.25;
    r->p.eh.ltscale = 3;
    memcpy(r->p.eh.extrusion, c.extrusion, sizeof c.extrusion);
    strcpy(r->p.eh.layer, c.layer);
    strcpy(r->p.eh.ltype, c.ltype);
    Done(ptr);
    p.push_back(ptr);
  }
  ASSERT_EQ(Begin(), 0);
  std::vector<DwgEntity> model = ModelSpace(), paper = PaperSpace();
  ASSERT_EQ(model.size(), 4u);
  ASSERT_EQ(paper.size(), 1u);
  // Puts the entities back in the order of the rows: the fourth row is the only one in paper
  // space, so the fifth is model[3]. A row added above must be placed here and in the two handle
  // lists as well.
  std::vector<DwgEntity> all = {model[0], model[1], model[2], paper[0], model[3]};
  dwg_Handle walls, zero, bylayer, byblock, continuous;
  dwg_Slot s = dwgx_Save.slot;
  ASSERT_TRUE(dwg_LayerFind(s, "WALLS", &walls) && dwg_LayerFind(s, "0", &zero));
  ASSERT_TRUE(dwg_LtypeFind(s, "BYLAYER", &bylayer) && dwg_LtypeFind(s, "BYBLOCK", &byblock) &&
              dwg_LtypeFind(s, "CONTINUOUS", &continuous));
  // "walls" finds WALLS, as case is ignored. The unknown layer of the last row falls back to the
  // header's current layer.
  const dwg_Handle layers[] = {walls, walls, zero, walls, dwgx_Save.header->clayer};
  // An empty linetype means BYLAYER, while an unknown name falls back to the header's current
  // linetype.
  const dwg_Handle ltypes[] = {bylayer, bylayer, continuous, byblock, dwgx_Save.header->celtype};
  for (size_t i = 0; i < all.size(); i++) {
    SCOPED_TRACE(i);
    const dwg_EntityHeader &h = all[i].h;
    EXPECT_EQ(h.colour, cases[i].colour_out);
    EXPECT_EQ(h.flags, cases[i].flags);
    EXPECT_EQ(h.thickness, 1.25);
    EXPECT_EQ(h.ltscale, 3);
    EXPECT_TRUE(SameHandle(h.layer, layers[i]));
    EXPECT_TRUE(SameHandle(h.linetype, ltypes[i]));
    const double *x = cases[i].extrusion;
    // An extrusion of (0,0,0) has no direction and comes back as the default (0,0,1). Like that
    // default, it sets no DWG_ENT_EXTRUSION flag.
    if (x[0] == 0 && x[1] == 0 && x[2] == 0) EXPECT_P3(h.extrusion, 0, 0, 1);
    else EXPECT_P3(h.extrusion, x[0], x[1], x[2]);
  }
  // The missing names are reported once each.
  EXPECT_EQ(msg_MessageCount(DWGW_NO_SUCH_NAME), 2);
}

}  // namespace
