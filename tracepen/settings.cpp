// The command and mode tables with their help texts and default Y ranges.
#include "settings.h"

namespace tracepen {

const char* const kCommandWords[] = {
    "Ex[it]", "Q[uit]",     "Lo[ad]", "Fi[le]",  "St[art]", "En[d]",  "Mi[nimum]", "Ma[ximum]",
    "Rx",     "Rec[eiver]", "PS[et]", "Pu[lse]", "?",       "H[elp]", "Mo[de]",    nullptr,
};

const char* const kCommandHelp[] = {
    "     Exit",
    "      ditto",
    "     Load a different data file",
    "      ditto",
    "n    Set the first range bin of the plot",
    "n    Set the last range bin of the plot",
    "n    Set the minimum value for the Y axis",
    "n    Set the maximum value for the Y axis",
    "n    Select receiver channel  1..2|4",
    "n     ditto",
    "n    Select a pulse set to plot 1..",
    "n    Select a pulse within the pulse set 1..4",
    "     This help",
    "      ditto",
    "Mode Set plot mode",
    nullptr,
};

const char* const kModeWords[] = {
    "X", "Y", "XY", "R[MS]", "P[OLAR]", "PB[OTH]", "M[S]", "MB", nullptr,
};

// The RMS text carries the code page 437 square-root (0xFB) and superscript-two (0xFD) signs.
const char* const kModeHelp[] = {
    "    In phase amplitude against range bin",
    "    Quadrature amplitude against range bin",
    "    Both the above on a single plot",
    "    RMS amplitude \xfb(X\xfd + Y\xfd)",
    "    Polar",
    "    Polar, both receivers on one plot",
    "    Mean square (power) and phase",
    "    Mean square and phase, both receivers",
    nullptr,
};

const YRange kModeRange[kModes] = {
    {2048, -2048}, {2048, -2048}, {2048, -2048},      {3072, -409},
    {2048, -2048}, {2048, -2048}, {8388608, -419430}, {8388608, -559240},
};

}  // namespace tracepen
