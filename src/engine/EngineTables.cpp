/*
 * Builds the tables once, even if several threads call first together.
 */
#include "engine/EngineTables.h"

const EngineTables& GetEngineTables() {
  static const EngineTables tables;
  return tables;
}
