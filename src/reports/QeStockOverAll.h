#pragma once
// The rows of the saved query qry_Stock_OverAll (every goods product with its stock in its
// master unit), made without the engine looking up the invoice of each goods line: the lines
// are read once in the query's own order and summed by the kind of their invoice. The rows,
// their values, texts and field types are the query's own; the stock listing shows them.

#include "core/QeRecordset.h"

#include <functional>
#include <vector>

class QeRowReader;
class clsQeSQLServer;

namespace QeStockOverAll {

// Hands each row of "Select * from qry_Stock_OverAll" over, in its order; fields receives the
// query's fields with their types. False when a query fails (trapped as ReadRows traps it).
bool Read(clsQeSQLServer &db, const std::function<void(const QeRowReader &row)> &row,
          std::vector<QeField> *fields = nullptr);

} // namespace QeStockOverAll
