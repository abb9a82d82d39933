#pragma once
// The program's seven report layouts (embedded JSON) and the script class of each.

// Registers the script class of every layout with the report engine. Call it once before the first
// report is loaded; calling it again is harmless.
void RegisterQelvanLayouts();

// Percentage of variation from a base amount (interval 1) to another (interval 2):
//   base 0: 0 when the other is 0, 100 when it is positive, -100 when it is negative;
//   a negative base and another of 0: 100;
//   otherwise (otro - base) * 100 / base.
double PorcentajeVariacion(double base, double otro);

// The branding lines of every layout's page footer.
const char* QelvanProductLine();
const char* QelvanMakerLine();
