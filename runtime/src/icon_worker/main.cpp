// ombrivale-icon-worker: draws the access icons the desktop application hands it, confined, one at a
// time; the application starts a few and talks to each over its standard input and output.
#include "icon_worker/serve.h"

int main() { return ombrivale::icon_worker::serve(); }
