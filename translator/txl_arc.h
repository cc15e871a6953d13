/*
** txl_arc.h -- an arc's angles between the degrees of the drawing files
** and the single-precision radians the model store keeps, exact both ways.
*/
#ifndef ZV_TRANSLATOR_TXL_ARC_H
#define ZV_TRANSLATOR_TXL_ARC_H

/* The store keeps an arc's start in (-pi, pi] (pi as a float, just above
** pi itself) and its end after the start, at most one full turn beyond
** it.  txl_ArcDegrees writes such an angle as degrees; txl_ArcRadians
** gives the same two floats back from them, whether the degrees were
** written with 15 significant digits (DXF) or went through whole-turn
** radians in [0, 2 pi) (DWG), so an arc goes round any number of trips
** unchanged.  Whole-turn radians cannot hold an angle just below 0 to
** single precision: one within 2^-22 below 0 is kept as 0, a change far
** below the precision of the arc's own points. */

/* Degrees reduced to (-360, 360) by whole turns, exactly; 0 for what is
** no number. */
double txl_ArcTurn(double degrees);
/* The counter-clockwise sweep from start to end (degrees of any size),
** in [0, 360). */
double txl_ArcSweep(double start, double end);
/* The radians the store keeps for an arc from start to end (degrees of
** any size): the end lies on the turn the sweep says; an end that rounds
** onto the start (or beyond a full turn) is a full turn. */
void txl_ArcRadians(double start, double end, float *s, float *e);
/* The degrees a stored angle is written as. */
double txl_ArcDegrees(float radians);

#endif
