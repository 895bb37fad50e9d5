#pragma once
// Resource identifiers of Dovrelle.dll, shared by the resource script and the code.

#define IDS_PROJNAME 100
#define IDB_MENU_BITMAP 202
#define IDI_QUENVAR 300
