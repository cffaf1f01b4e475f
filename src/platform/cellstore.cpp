/*
 * Keeps no texts: writes are dropped and every cell reads as empty.
 */
#include "platform/cellstore.h"

QString CellStore::Text(int, int) const { return {}; }
void CellStore::SetText(int, int, const QString &) {}
