#pragma once
// Record class of the table StkTransfer: stock transfer headers (voucher type 52).
// Key StkTransferID. The columns below stand in property order, each with its kind and, for
// texts, the width the stored-procedure text declares. Each column has a typed getter named
// after it and a setter "set" + its name; the nine members come from QeRecord.
// The SQL texts spell CancelStatus as Cancelstatus and Vehicleno as VehicleNo (the database
// does not tell names apart by letter case); GetRec reads the fields by the property names.

#include "records/masters/QeRecord.h"

#define QE_STK_TRANSFER_COLUMNS(X) \
    X(BiltyDate, Date, 0)                \
    X(BiltyNo, Text, 50)                 \
    X(CancelStatus, Integer, 0)          \
    X(ChalanNo, Text, 50)                \
    X(CompanyID, Integer, 0)             \
    X(CourierName, Text, 50)             \
    X(CreatedByID, Integer, 0)           \
    X(CreatedOn, Date, 0)                \
    X(DespByID, Integer, 0)              \
    X(ExecutionStatusID, Integer, 0)     \
    X(FinYear, Text, 7)                  \
    X(FromGodownID, Integer, 0)          \
    X(InstByID, Integer, 0)              \
    X(LastAlteredByID, Integer, 0)       \
    X(LastAlteredOn, Date, 0)            \
    X(NPRemarks, Text, 200)              \
    X(Pkgs, Integer, 0)                  \
    X(RcvdByID, Integer, 0)              \
    X(RcvdOn, Date, 0)                   \
    X(Remarks, Text, 200)                \
    X(StkTransferDate, Date, 0)          \
    X(StkTransferID, Integer, 0)         \
    X(StkTransferNo, Integer, 0)         \
    X(StkTransferNoString, Text, 50)     \
    X(TallyStatusID, Integer, 0)         \
    X(ToGodownID, Integer, 0)            \
    X(TransporterID, Integer, 0)         \
    X(Vehicleno, Text, 50)               \
    X(VoucherTypeID, Integer, 0)         \
    X(WayBillRefDate, Date, 0)           \
    X(WayBillRefNo, Text, 50)

class StkTransfer_class : public QeRecord {
    QE_RECORD_CLASS_BODY(QE_STK_TRANSFER_COLUMNS)

public:
    StkTransfer_class();
    static const QeTableDef &Table();
};
