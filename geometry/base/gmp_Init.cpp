/*
** gmp_Init.cpp -- registers the geometry parameter set GMP (20), stores
** the defaults of its 52 named parameters and defines them in the
** toolkit's named-parameter registry.
**
** The parameters are kept for callers that ask for them by name; the
** geometry code itself reads the tolerance block, so the GMP copies of the
** tolerances never change the block, nor the block them.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/map/map.h"

MSG_ID gmp_method;
double gmp_toler;
int32_t gmp_pnts_per_seg;
int32_t gmp_num_of_pnts;
int32_t gmp_u_mesh_curves;
int32_t gmp_v_mesh_curves;
int32_t gmp_uv_data;
int32_t gmp_warnings;
int32_t gmp_max_iters;
int32_t gmp_unnorm;
int32_t gmp_u_degree;
int32_t gmp_v_degree;
int32_t gmp_degree;
int32_t gmp_torev;
int32_t gmp_mapcurve;
int32_t gmp_makeplanar;
int32_t gmp_use_base_deg;
int32_t gmp_remdupedge;
int32_t gmp_chksense;
int32_t gmp_newparmcrv;
int32_t gmp_newmodelcrv;
int32_t gmp_useudeg;
int32_t gmp_openclosed;
int32_t gmp_splitdisc;
double gmp_g0_tol;
double gmp_g1_tol;
double gmp_g2_tol;
double gmp_norm_derv_tol;
int32_t gmp_cont_deg;
int32_t gmp_keeprat;
int32_t gmp_keeplinear;
int32_t gmp_max_control_points;
MSG_ID gmp_reduce_alg;
int32_t gmp_reverseu;
int32_t gmp_reversev;
double gmp_zero_tol;
double gmp_model_space_pnt_tol;
double gmp_parm_space_pnt_tol;
double gmp_iso_parm_tol;
double gmp_converge_tol;
double gmp_knot_tol;
double gmp_intersect_tol;
double gmp_parallel_lines_tol;
double gmp_angle_tol;
double gmp_pnt_proj_tol;
double gmp_collinear_tol;
double gmp_coplanar_tol;
double gmp_normal_mag_tol;
double gmp_singular_tol;
double gmp_tangent_tol;
double gmp_curvature_tol;
double gmp_derivative_tol;

const gmp_param gmp_params[GMP_PARAM_COUNT] = {
    {GMP_MSG(0x0a), 2, &gmp_method}, /* METHOD */
    {GMP_MSG(0x0b), 1, &gmp_toler}, /* TOLER */
    {GMP_MSG(0x0c), 0, &gmp_pnts_per_seg}, /* PNTS_PER_SEG */
    {GMP_MSG(0x0d), 0, &gmp_num_of_pnts}, /* NUM_OF_PNTS */
    {GMP_MSG(0x0e), 0, &gmp_u_mesh_curves}, /* U_MESH_CURVES */
    {GMP_MSG(0x0f), 0, &gmp_v_mesh_curves}, /* V_MESH_CURVES */
    {GMP_MSG(0x10), 3, &gmp_uv_data}, /* UV_DATA */
    {GMP_MSG(0x11), 3, &gmp_warnings}, /* WARNINGS */
    {GMP_MSG(0x12), 0, &gmp_max_iters}, /* MAX_ITERS */
    {GMP_MSG(0x13), 3, &gmp_unnorm}, /* UNNORM */
    {GMP_MSG(0x14), 0, &gmp_u_degree}, /* U_DEGREE */
    {GMP_MSG(0x15), 0, &gmp_v_degree}, /* V_DEGREE */
    {GMP_MSG(0x1a), 0, &gmp_degree}, /* DEGREE */
    {GMP_MSG(0x1b), 3, &gmp_torev}, /* TOREV */
    {GMP_MSG(0x1c), 3, &gmp_mapcurve}, /* MAPCURVE */
    {GMP_MSG(0x1d), 3, &gmp_makeplanar}, /* MAKEPLANAR */
    {GMP_MSG(0x1e), 3, &gmp_use_base_deg}, /* USE_BASE_DEG */
    {GMP_MSG(0x1f), 3, &gmp_remdupedge}, /* REMDUPEDGE */
    {GMP_MSG(0x20), 3, &gmp_chksense}, /* CHKSENSE */
    {GMP_MSG(0x21), 3, &gmp_newparmcrv}, /* NEWPARMCRV */
    {GMP_MSG(0x22), 3, &gmp_newmodelcrv}, /* NEWMODELCRV */
    {GMP_MSG(0x23), 3, &gmp_useudeg}, /* USEUDEG */
    {GMP_MSG(0x24), 3, &gmp_openclosed}, /* OPENCLOSED */
    {GMP_MSG(0x25), 3, &gmp_splitdisc}, /* SPLITDISC */
    {GMP_MSG(0x26), 1, &gmp_g0_tol}, /* G0_TOL */
    {GMP_MSG(0x27), 1, &gmp_g1_tol}, /* G1_TOL */
    {GMP_MSG(0x28), 1, &gmp_g2_tol}, /* G2_TOL */
    {GMP_MSG(0x29), 1, &gmp_norm_derv_tol}, /* NORM_DERV_TOL */
    {GMP_MSG(0x2a), 0, &gmp_cont_deg}, /* CONT_DEG */
    {GMP_MSG(0x2b), 3, &gmp_keeprat}, /* KEEPRAT */
    {GMP_MSG(0x2c), 3, &gmp_keeplinear}, /* KEEPLINEAR */
    {GMP_MSG(0x2d), 0, &gmp_max_control_points}, /* MAX_CONTROL_POINTS */
    {GMP_MSG(0x2e), 2, &gmp_reduce_alg}, /* REDUCE_ALG */
    {GMP_MSG(0x2f), 3, &gmp_reverseu}, /* REVERSEU */
    {GMP_MSG(0x30), 3, &gmp_reversev}, /* REVERSEV */
    {GMP_MSG(0x31), 1, &gmp_zero_tol}, /* ZERO_TOL */
    {GMP_MSG(0x32), 1, &gmp_model_space_pnt_tol}, /* MODEL_SPACE_PNT_TOL */
    {GMP_MSG(0x33), 1, &gmp_parm_space_pnt_tol}, /* PARM_SPACE_PNT_TOL */
    {GMP_MSG(0x34), 1, &gmp_iso_parm_tol}, /* ISO_PARM_TOL */
    {GMP_MSG(0x35), 1, &gmp_converge_tol}, /* CONVERGE_TOL */
    {GMP_MSG(0x36), 1, &gmp_knot_tol}, /* KNOT_TOL */
    {GMP_MSG(0x37), 1, &gmp_intersect_tol}, /* INTERSECT_TOL */
    {GMP_MSG(0x38), 1, &gmp_parallel_lines_tol}, /* PARALLEL_LINES_TOL */
    {GMP_MSG(0x39), 1, &gmp_angle_tol}, /* ANGLE_TOL */
    {GMP_MSG(0x3a), 1, &gmp_pnt_proj_tol}, /* PNT_PROJ_TOL */
    {GMP_MSG(0x3b), 1, &gmp_collinear_tol}, /* COLLINEAR_TOL */
    {GMP_MSG(0x3c), 1, &gmp_coplanar_tol}, /* COPLANAR_TOL */
    {GMP_MSG(0x3d), 1, &gmp_normal_mag_tol}, /* NORMAL_MAG_TOL */
    {GMP_MSG(0x3e), 1, &gmp_singular_tol}, /* SINGULAR_TOL */
    {GMP_MSG(0x3f), 1, &gmp_tangent_tol}, /* TANGENT_TOL */
    {GMP_MSG(0x40), 1, &gmp_curvature_tol}, /* CURVATURE_TOL */
    {GMP_MSG(0x41), 1, &gmp_derivative_tol}, /* DERIVATIVE_TOL */
};

/* Stores every default, then defines the parameters in order (types as
** the registry numbers them: 0 integer, 1 double, 2 enumerated, 3 flag). */
MSG_ID gmp_Init(int) {
  msg_RegisterSet(&gdx__gmp_set);
  gmp_method = GMP_TOLERANCE;
  gmp_toler = 0.001;
  gmp_pnts_per_seg = 10;
  gmp_num_of_pnts = 100;
  gmp_u_mesh_curves = 5;
  gmp_v_mesh_curves = 5;
  gmp_uv_data = 0;
  gmp_warnings = 0;
  gmp_max_iters = 10;
  gmp_unnorm = 0;
  gmp_u_degree = 3;
  gmp_v_degree = 3;
  gmp_degree = 3;
  gmp_torev = 0;
  gmp_mapcurve = 0;
  gmp_makeplanar = 0;
  gmp_use_base_deg = 0;
  gmp_remdupedge = 0;
  gmp_chksense = 0;
  gmp_newparmcrv = 0;
  gmp_newmodelcrv = 0;
  gmp_useudeg = 0;
  gmp_openclosed = 0;
  gmp_splitdisc = 0;
  gmp_g0_tol = 0.001;
  gmp_g1_tol = 0.0001;
  gmp_g2_tol = 0.0001;
  gmp_norm_derv_tol = 0.001;
  gmp_cont_deg = 1;
  gmp_keeprat = 0;
  gmp_keeplinear = 0;
  gmp_max_control_points = 100;
  gmp_reduce_alg = GMP_EXACT;
  gmp_reverseu = 0;
  gmp_reversev = 0;
  gmp_zero_tol = gdx_tolerance_defaults[0];
  gmp_model_space_pnt_tol = gdx_tolerance_defaults[1];
  gmp_parm_space_pnt_tol = gdx_tolerance_defaults[2];
  gmp_iso_parm_tol = gdx_tolerance_defaults[3];
  gmp_converge_tol = gdx_tolerance_defaults[4];
  gmp_knot_tol = gdx_tolerance_defaults[5];
  gmp_intersect_tol = gdx_tolerance_defaults[6];
  gmp_parallel_lines_tol = gdx_tolerance_defaults[7];
  gmp_angle_tol = gdx_tolerance_defaults[8];
  gmp_pnt_proj_tol = gdx_tolerance_defaults[9];
  gmp_collinear_tol = gdx_tolerance_defaults[10];
  gmp_coplanar_tol = gdx_tolerance_defaults[11];
  gmp_normal_mag_tol = gdx_tolerance_defaults[12];
  gmp_singular_tol = gdx_tolerance_defaults[13];
  gmp_tangent_tol = gdx_tolerance_defaults[14];
  gmp_curvature_tol = gdx_tolerance_defaults[15];
  gmp_derivative_tol = gdx_tolerance_defaults[16];
  for (const gmp_param &p : gmp_params) map_DefineParam(0, p.id, p.type, p.variable);
  return 0;
}

