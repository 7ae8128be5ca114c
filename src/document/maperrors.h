#pragma once
// Error numbers of the map file code, beside those of the engine (dao::Err) and the program's
// common ones (ErrNo).

namespace MapErr {
// An SQLite database without the map's stamp: another program's file, never written.
constexpr long NotAMapDatabase = 32001;
// A map written by a newer version of the program, left untouched.
constexpr long NewerVersion = 32002;
// A row of a map file that breaks the format; the message names the file, table and row.
constexpr long BadRow = 32003;
// A file chosen as a map that is neither a map nor a canvas file.
constexpr long NotAMapOrCanvas = 32004;
}
