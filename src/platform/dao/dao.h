#pragma once
// The database engine: database, recordset, field and table-definition objects over SQLite.
#include "DBEngine.h"
#include "DaoTypes.h"
#include "Database.h"
#include "Field.h"
#include "Fields.h"
#include "Recordset.h"
#include "TableDef.h"
#include "TableDefs.h"
