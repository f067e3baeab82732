#pragma once

#include "similarity/Dct2dMatrix.h"

// Turns of a square matrix in place (row 0 drawn at the top, column 0 at the
// left); the row count is taken as the size, a centre cell of an odd size
// stays, and sizes below 2 are left as they are. The picture sampler and the
// video frame hasher turn their grids with these.

// A quarter turn clockwise: new M[r][c] = old M[n-1-c][r].
void RotateMatrixRight(sMatrixI& m);
// A quarter turn counter-clockwise: new M[r][c] = old M[c][n-1-r].
void RotateMatrixLeft(sMatrixI& m);
// A half turn: new M[r][c] = old M[n-1-r][n-1-c].
void RotateMatrix180(sMatrixI& m);
