// The products and services window against a real database: texts that go round whole, the
// typing of a name, save and reload, its checks, services, locked products, its modes and the
// opener.
#include "masters/frmAddEdit_Products.h"

#include "MasterFormsFixture.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace masterstest;

// Drives the products and services form against a live database. Each slot opens a
// frmAddEdit_Products through Connect_Product, fills its boxes and clicks Save. It then checks the
// Products rows through SQL and the prompts gathered by ScriptedBoxes. The two _data slots feed
// QtTest rows to their same-named slots, which run once per row. The shown tests find three
// products before they start, so they expect a new product as ProductID 4. Connect_Product's
// second argument picks the mode (1 add, 2 edit, 3 view), and a third argument of -1 opens a
// service rather than goods.
class TestProductForm : public MasterFormsFixture {
    Q_OBJECT
private slots:
    void productSaveAndReload();
    void productChecks_data();
    void productChecks();
    void productService();
    void productLocks();
    void productModesAndOpener();
    void productTextsRoundTrip_data();
    void productTextsRoundTrip();
    void productNameTyping_data();
    void productNameTyping();
};

void TestProductForm::productTextsRoundTrip_data()
{
    QTest::addColumn<QString>("typed");      // into the name box (50 characters) and the description box (250)
    QTest::addColumn<QString>("inBox");      // what the name box then holds
    // What ProductName holds after the save, compared byte for byte; it differs from inBox only
    // where a NUL is dropped.
    QTest::addColumn<QString>("stored");
    // The NUL is dropped only when stored, while the U+FEFF is kept at every step, even when it
    // leads the text.
    const QChar nul(0), bom(0xFEFF);
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // The limit counts UTF-16 units. A surrogate-pair emoji is 2 units, so 48 + 2 = 50 fits, while
    // 49 + 2 = 51 drops the emoji whole.
    const QString a48(48, QLatin1Char('a')), a49(49, QLatin1Char('a'));
    const QString nulInside = QStringLiteral("Tea") + nul + QStringLiteral("Leaf");
    QTest::newRow("NUL inside") << nulInside << nulInside << QStringLiteral("TeaLeaf");
    QTest::newRow("leading U+FEFF") << QString(bom) + QStringLiteral("Tea's") << QString(bom) + QStringLiteral("Tea's")
                                    << QString(bom) + QStringLiteral("Tea's");
    QTest::newRow("emoji") << QStringLiteral("Chai ") + smile << QStringLiteral("Chai ") + smile << QStringLiteral("Chai ") + smile;
    QTest::newRow("emoji across the box's limit") << a49 + smile << a49 << a49;
    QTest::newRow("emoji within the limit") << a48 + smile << a48 + smile << a48 + smile;
    // The limit never keeps part of a character as a reader sees it.
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString f48(48, QLatin1Char('f')), a44(44, QLatin1Char('a')), a46(46, QLatin1Char('a')), a47(47, QLatin1Char('a'));
    // A flag is two regional indicators, 4 units: 48 + 4 = 52 drops it, and 46 + 4 = 50 keeps it.
    QTest::newRow("flag across the limit") << f48 + flag << f48 << f48;
    QTest::newRow("flag within the limit") << a46 + flag << a46 + flag << a46 + flag;
    // 46 + नम is 48 units, and the next 4 units स्ते go or stay together; 48 + 4 = 52 passes the
    // limit, so they go.
    QTest::newRow("Devanagari across the limit") << a46 + QStringLiteral("नमस्ते") << a46 + QStringLiteral("नम") << a46 + QStringLiteral("नम");
    // The Odia letter, nukta and vowel sign are 3 units; 48 + 3 = 51, so all three are dropped and
    // none is left dangling.
    QTest::newRow("Odia vowel sign across the limit") << a48 + QStringLiteral("ଡ଼ି") << a48 << a48;
    // e plus a combining acute is 2 units; 49 + 2 = 51, so the bare e is not kept either.
    QTest::newRow("combining acute across the limit") << a49 + QStringLiteral("e\u0301") << a49 << a49;
    // Thumb plus skin-tone modifier is 4 units; 47 + 4 = 51, so neither half stays.
    QTest::newRow("skin tone across the limit") << a47 + thumb << a47 << a47;
    // Three people joined by two zero-width joiners make 8 units; 44 + 8 = 52, so none of the
    // sequence stays.
    QTest::newRow("family across the limit") << a44 + family << a44 << a44;
    // The apostrophe fits at 48 units and is kept, while the 4-unit flag after it is dropped.
    QTest::newRow("apostrophe before a flag across the limit") << a47 + QStringLiteral("'") + flag << a47 + QStringLiteral("'")
                                                               << a47 + QStringLiteral("'");
}

// What is typed is stored exactly (less what cannot be stored at all), reads back into the
// boxes exactly, and an edit saved untouched leaves the row as it was.
void TestProductForm::productTextsRoundTrip()
{
    QFETCH(QString, typed);
    QFETCH(QString, inBox);
    QFETCH(QString, stored);
    // Reads the database's hex() of a column of product 4, so stored bytes are compared rather
    // than strings.
    auto hexOf = [](const QString &column) {
        return text(QStringLiteral("Select hex(") + column + QStringLiteral(") From Products Where ProductID=4"));
    };
    // The expected hex is the UTF-8 of stored in upper case, the form hex() returns.
    const QString storedHex = QString::fromLatin1(stored.toUtf8().toHex().toUpper());
    // Gathers the prompts the form raises; an empty list means the save gave no warning or error.
    ScriptedBoxes boxes;
    {
        frmAddEdit_Products frm;
        // Id -1 with mode 1 opens a blank add form, and 0 asks for goods rather than a service.
        frm.Connect_Product(-1, 1, 0);
        // The name is pasted into its box as a user pastes it.
        QGuiApplication::clipboard()->setText(typed);
        // Pasting with Ctrl+V puts the text through the box's own input handling, where the limit
        // is applied whole characters at a time.
        QTest::keyClick(frm.txtProdName, Qt::Key_V, Qt::ControlModifier);
        // The description is set directly. Its 250 units hold every row, so it is stored whole
        // apart from NULs, as checked below.
        frm.txtDesc->setText(typed);
        // The box's limit never leaves part of a character in it.
        QCOMPARE(frm.txtProdName->text(), inBox);
        // HSN code, GST group and unit are filled because a save without them warns or refuses,
        // which would put prompts in boxes.
        frm.txtHSNCode->setText(QStringLiteral("0902"));
        select(frm.cboGSTGroup, 5);
        select(frm.cboUnits, 3);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        // Products 1 to 3 already exist, so the new row is ProductID 4.
        QCOMPARE(frm.ThisFormReturnID, 4);
    }
    QCOMPARE(hexOf(QStringLiteral("ProductName")), storedHex);
    QCOMPARE(hexOf(QStringLiteral("Description")), QString::fromLatin1(QString(typed).remove(QChar(0)).toUtf8().toHex().toUpper()));
    // Snapshot of the three text columns before an unchanged save, so the edit can be compared
    // byte for byte.
    const QString before = text(QStringLiteral("Select hex(ProductName) || hex(PrintName) || hex(Description) From Products Where ProductID=4"));

    frmAddEdit_Products frm;
    // Mode 2 edits product 4; the name box must show exactly what was stored.
    frm.Connect_Product(4, 2, 0);
    QCOMPARE(frm.txtProdName->text(), stored);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    // An untouched save rewrites the row without trimming or re-encoding, so even a leading U+FEFF
    // survives.
    QCOMPARE(text(QStringLiteral("Select hex(ProductName) || hex(PrintName) || hex(Description) From Products Where ProductID=4")), before);
}

// Keys typed into a nearly full name box: a letter that fits goes in, a vowel sign, nukta or
// emoji (sent whole by a picker) that does not fit is refused and the box keeps its text.
void TestProductForm::productNameTyping_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");   // the text of each key
    QTest::addColumn<QString>("inBox");
    const QString a48(48, QLatin1Char('a')), a49(49, QLatin1Char('a'));
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    // Each key adds one unit: 48 + क + ि reaches 50, so the x that follows is refused.
    QTest::newRow("Devanagari letter and vowel sign fit") << a48 << QStringList{QStringLiteral("क"), QStringLiteral("ि"), QStringLiteral("x")}
                                                          << a48 + QStringLiteral("कि");
    // With 49 units, क makes 50 and the vowel sign is refused, leaving the consonant alone.
    QTest::newRow("Devanagari vowel sign refused") << a49 << QStringList{QStringLiteral("क"), QStringLiteral("ि")} << a49 + QStringLiteral("क");
    // The nukta and the vowel sign after ଡ each find the box full at 50.
    QTest::newRow("Odia nukta refused") << a49 << QStringList{QStringLiteral("ଡ"), QStringLiteral("଼"), QStringLiteral("ି")}
                                        << a49 + QStringLiteral("ଡ");
    // A picker sends the 4-unit flag as one key: 48 + 4 = 52 is refused whole, and 46 + 4 = 50
    // goes in.
    QTest::newRow("flag from a picker refused") << a48 << QStringList{flag} << a48;
    QTest::newRow("flag from a picker fits") << QString(46, QLatin1Char('a')) << QStringList{flag} << QString(46, QLatin1Char('a')) + flag;
}

void TestProductForm::productNameTyping()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, inBox);
    frmAddEdit_Products frm;
    frm.Connect_Product(-1, 1, 0);
    // The starting text is pasted as in the round trip, so it reaches the box by the same path.
    QGuiApplication::clipboard()->setText(before);
    QTest::keyClick(frm.txtProdName, Qt::Key_V, Qt::ControlModifier);
    // Key_unknown with text sends each string as one key event, as an input method or emoji picker
    // does, so a multi-unit key arrives whole.
    for (const QString &key : keys) { QTest::sendKeyEvent(QTest::Click, frm.txtProdName, Qt::Key_unknown, key, Qt::NoModifier); }
    QCOMPARE(frm.txtProdName->text(), inBox);
}

void TestProductForm::productSaveAndReload()
{
    ScriptedBoxes boxes;
    // The name mixes a non-ASCII letter, a percent sign, double quotes and an ampersand, which
    // must all reach the database unchanged.
    const QString name = QStringLiteral("Kaju Katlī 100% \"Pure\" & Fresh");
    {
        frmAddEdit_Products frm;
        frm.Connect_Product(-1, 1, 0);
        QCOMPARE(frm.LBHdr->text(), QStringLiteral("Add New Product"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("Add/Edit Products"));
        // The add form fills in P4 as the code and shows the auto-code button, which edit mode
        // hides.
        QCOMPARE(frm.txtProdCode->text(), QStringLiteral("P4"));
        QVERIFY(frm.cmdGetAutoCode->isVisibleTo(&frm));
        QVERIFY(frm.fraGoods->isVisibleTo(&frm));
        // The leading space is dropped on save; the stored name checked below is name without it.
        frm.txtProdName->setText(QStringLiteral(" ") + name);
        frm.txtPrintName->setText(QStringLiteral("Kaju's Katli"));
        frm.txtHSNCode->setText(QStringLiteral("2106"));
        frm.txtDesc->setText(QStringLiteral("Box of 500 g, 'premium'"));
        select(frm.cboGSTGroup, 5);
        frm.txtCess->setText(QStringLiteral("1.5"));
        select(frm.cboUnits, 3);
        select(frm.cboAltUnit, 10);
        frm.txtUnitRelation->setText(QStringLiteral("2.5"));
        frm.txtMRP->setText(QStringLiteral("1500.50"));
        frm.txtPRate->setText(QStringLiteral("1200"));
        frm.txtOpStk->setText(QStringLiteral("40"));
        // A ticked box is stored as -1 and an unticked one as 0, as the IsDisabled and IsNoGST
        // values below show.
        frm.chkIsDisc->setChecked(true);
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
        // A clean save accepts the dialog and sets ThisFormReturnID to the new id.
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(frm.ThisFormReturnID, 4);
    }
    QCOMPARE(text(QStringLiteral("Select ProductName From Products Where ProductID=4")), name);
    QCOMPARE(text(QStringLiteral("Select PrintName From Products Where ProductID=4")), QStringLiteral("Kaju's Katli"));
    QCOMPARE(text(QStringLiteral("Select Description From Products Where ProductID=4")), QStringLiteral("Box of 500 g, 'premium'"));
    QCOMPARE(text(QStringLiteral("Select ProductCode From Products Where ProductID=4")), QStringLiteral("P4"));
    QCOMPARE(text(QStringLiteral("Select IsService || ',' || IsDisabled || ',' || IsNoGST || ',' || GSTGroupID From Products Where ProductID=4")),
             QStringLiteral("0,-1,0,5"));
    QCOMPARE(text(QStringLiteral("Select ProdUnitID || ',' || AltUnitID From Products Where ProductID=4")), QStringLiteral("3,10"));
    // Amounts go through GetValue_Currency, so 1500.50 and 1500.5 compare as the same value.
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select UnitRelation From Products Where ProductID=4")), Currency::fromText("2.5"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select MRP From Products Where ProductID=4")), Currency::fromText("1500.5"));
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select CessRate From Products Where ProductID=4")), Currency::fromText("1.5"));
    QCOMPARE(text(QStringLiteral("Select CreatedByID From Products Where ProductID=4")), QStringLiteral("1"));

    frmAddEdit_Products frm;
    frm.Connect_Product(4, 2, 0);
    QCOMPARE(frm.LBHdr->text(), QStringLiteral("Edit Product"));
    QVERIFY(!frm.cmdGetAutoCode->isVisibleTo(&frm));
    QCOMPARE(frm.txtProdName->text(), name);
    QCOMPARE(frm.txtDesc->text(), QStringLiteral("Box of 500 g, 'premium'"));
    // Amounts reload without trailing zeros: 1500.50 comes back as 1500.5.
    QCOMPARE(frm.txtMRP->text(), QStringLiteral("1500.5"));
    QCOMPARE(frm.txtPRate->text(), QStringLiteral("1200"));
    QCOMPARE(frm.txtUnitRelation->text(), QStringLiteral("2.5"));
    QCOMPARE(selected(frm.cboGSTGroup), 5);
    QCOMPARE(selected(frm.cboAltUnit), 10);
    QVERIFY(frm.chkIsDisc->isChecked());
    // An edit keeps the creation stamp and writes the rest again.
    const QString created = text(QStringLiteral("Select CreatedOn From Products Where ProductID=4"));
    frm.txtPRate->setText(QStringLiteral("1250.25"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.ThisFormReturnID, 4);
    QCOMPARE(cSQL->GetValue_Currency(QStringLiteral("Select PurRate From Products Where ProductID=4")), Currency::fromText("1250.25"));
    // CreatedOn still matches the first save's stamp, while PurRate took the new 1250.25.
    QCOMPARE(text(QStringLiteral("Select CreatedOn From Products Where ProductID=4")), created);
    QCOMPARE(text(QStringLiteral("Select ProductName From Products Where ProductID=4")), name);
}

void TestProductForm::productChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("printName");
    QTest::addColumn<QString>("hsn");
    QTest::addColumn<bool>("noGST");
    QTest::addColumn<int>("gst");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("altUnit");
    QTest::addColumn<QString>("relation");
    // The prompts the save must raise, in order. focus is the object name of the widget that must
    // hold focus afterwards, or empty to skip that check.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus");
    // What a save stored: "gst,hsn,unit,alt,relation,printName"; empty when nothing was saved.
    QTest::addColumn<QString>("stored");

    const QString rel1 = QStringLiteral("1");
    // Rows that fail leave stored empty: nothing is saved, the count stays 3 and Save stays
    // enabled. With both code and name missing only the code is reported, so the checks stop at
    // the first failure.
    QTest::newRow("no code, no name: the code comes first") << QString() << QString() << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Invalid / Missing Product Code"} << "txtProdCode" << QString();
    QTest::newRow("no name") << "C1" << "  " << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Invalid / Missing Product Name"} << "txtProdName" << QString();
    QTest::newRow("no GST group") << "C1" << "Tea" << QString() << "1001" << false << -1 << 3 << 3 << rel1
        << QStringList{"Missing/Invalid GST Group"} << "cboGSTGroup" << QString();
    // A missing HSN code only warns: the prompt shows, yet the row is saved with an empty HSN
    // code.
    QTest::newRow("no HSN code only warns") << "C1" << "Tea" << QString() << "" << false << 7 << 3 << 3 << rel1
        << QStringList{"Missing/Invalid HSN Code"} << QString() << "7,,3,3,1.0,Tea";
    // Ticking GST not applicable skips both checks and stores group 0 and an empty HSN code,
    // whatever the boxes hold.
    QTest::newRow("GST not applicable ignores group and code") << "C1" << "Tea" << QString() << "1001" << true << 7 << 3 << 3 << rel1
        << QStringList() << QString() << "0,,3,3,1.0,Tea";
    QTest::newRow("GST not applicable, no group") << "C1" << "Tea" << QString() << "" << true << -1 << 3 << 3 << rel1
        << QStringList() << QString() << "0,,3,3,1.0,Tea";
    QTest::newRow("no master unit") << "C1" << "Tea" << QString() << "1001" << false << 7 << -1 << 3 << rel1
        << QStringList{"Missing/Invalid Master Unit"} << "cboUnits" << QString();
    // With two different units the relation must be above 0, so blank and 0 are both refused.
    QTest::newRow("two units, no relation") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 4 << ""
        << QStringList{"Enter Unit Relation"} << "txtUnitRelation" << QString();
    QTest::newRow("two units, relation 0") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 4 << "0"
        << QStringList{"Enter Unit Relation"} << "txtUnitRelation" << QString();
    // A filled print name is kept; the other saved rows show that an empty one is stored as the
    // product name.
    QTest::newRow("two units with relation") << "C1" << "Tea" << "Chai" << "1001" << false << 7 << 3 << 4 << "1000"
        << QStringList() << QString() << "7,1001,3,4,1000.0,Chai";
    // When the units match, or no alternate unit is picked, the alternate becomes the master unit
    // and the relation is stored as 1 whatever was typed.
    QTest::newRow("same units: relation is 1 whatever the box holds") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << 3 << "0"
        << QStringList() << QString() << "7,1001,3,3,1.0,Tea";
    QTest::newRow("no alternate unit: the master unit") << "C1" << "Tea" << QString() << "1001" << false << 7 << 3 << -1 << "55"
        << QStringList() << QString() << "7,1001,3,3,1.0,Tea";
    // The lower-case name still matches an existing product, so the save is refused and no focus
    // is checked.
    QTest::newRow("existing name") << "C1" << "freight charges" << QString() << "1001" << false << 7 << 3 << 3 << rel1
        << QStringList{"Duplicate Data.Cant Save"} << QString() << QString();
}

void TestProductForm::productChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, printName);
    QFETCH(QString, hsn);
    QFETCH(bool, noGST);
    QFETCH(int, gst);
    QFETCH(int, unit);
    QFETCH(int, altUnit);
    QFETCH(QString, relation);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    ScriptedBoxes boxes;
    frmAddEdit_Products frm;
    frm.Connect_Product(-1, 1, 0);
    // The form is shown and made active because focusWidget only reports focus inside the active
    // window.
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    frm.txtProdCode->setText(code);
    frm.txtProdName->setText(name);
    frm.txtPrintName->setText(printName);
    frm.txtHSNCode->setText(hsn);
    frm.chkNoGST->setChecked(noGST);
    // The rows use -1 for a combo left without a choice, which the missing-group and missing-unit
    // rows rely on.
    select(frm.cboGSTGroup, gst);
    select(frm.cboUnits, unit);
    select(frm.cboAltUnit, altUnit);
    frm.txtUnitRelation->setText(relation);
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), messages);
    if (!focus.isEmpty()) { QCOMPARE(QApplication::focusWidget(), frm.findChild<QWidget *>(focus)); }
    // A failed save stores nothing, keeps ThisFormReturnID at 0 and leaves Save enabled for
    // another try.
    if (stored.isEmpty()) {
        QCOMPARE(text(QStringLiteral("Select Count(*) From Products")), QStringLiteral("3"));
        QCOMPARE(frm.ThisFormReturnID, 0);
        QVERIFY(frm.cmdSave->isEnabled());
        return;
    }
    QCOMPARE(frm.ThisFormReturnID, 4);
    QCOMPARE(text(QStringLiteral("Select GSTGroupID || ',' || HSNCode || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || PrintName From Products Where ProductID=4")),
             stored);
    // IsNoGST holds -1 when ticked and 0 otherwise.
    QCOMPARE(text(QStringLiteral("Select IsNoGST From Products Where ProductID=4")), noGST ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TestProductForm::productService()
{
    ScriptedBoxes boxes;
    frmAddEdit_Products frm;
    // A third argument of -1 opens a service: the goods panel is hidden and the classification is
    // fixed to Services.
    frm.Connect_Product(-1, 1, -1);
    QVERIFY(!frm.fraGoods->isVisibleTo(&frm));
    QCOMPARE(frm.cboClassification->currentText(), QStringLiteral("Services"));
    QVERIFY(!frm.cboClassification->isEnabled());
    frm.txtProdName->setText(QStringLiteral("Installation"));
    frm.txtHSNCode->setText(QStringLiteral("998729"));
    select(frm.cboGSTGroup, 7);
    // Whatever the hidden goods panel holds is not stored for a service.
    select(frm.cboProdGroup, -1);
    // Units, relation, MRP and purchase rate typed into the hidden panel are all ignored on save.
    select(frm.cboUnits, 3);
    select(frm.cboAltUnit, 4);
    frm.txtUnitRelation->setText(QStringLiteral("12"));
    frm.txtMRP->setText(QStringLiteral("999"));
    frm.txtPRate->setText(QStringLiteral("888"));
    frm.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.ThisFormReturnID, 4);
    // A service is stored with unit 1 for both units, relation 1, zero amounts and group and
    // category 0.
    QCOMPARE(text(QStringLiteral("Select IsService || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || MRP || ',' || PurRate || ',' || ProdGroupID || ',' || ProdCatID From Products Where ProductID=4")),
             QStringLiteral("-1,1,1,1.0,0.0,0.0,0,0"));
}

void TestProductForm::productLocks()
{
    ScriptedBoxes boxes;
    // Products 1 to 3: name and code cannot change.
    {
        frmAddEdit_Products frm;
        // Products 1 to 3 are locked by id: name and code are read-only, while the print name
        // stays open.
        frm.Connect_Product(2, 2, -1);
        QVERIFY(frm.NameLocked());
        QVERIFY(frm.txtProdName->isReadOnly());
        QVERIFY(frm.txtProdCode->isReadOnly());
        QVERIFY(!frm.txtPrintName->isReadOnly());
        // setText still changes a read-only QLineEdit, so the save itself must ignore the name and
        // code, as the row below shows.
        frm.txtProdName->setText(QStringLiteral("Renamed"));
        frm.txtProdCode->setText(QStringLiteral("RN"));
        frm.txtPrintName->setText(QStringLiteral("Packing"));
        frm.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    QCOMPARE(text(QStringLiteral("Select ProductName || '|' || ProductCode || '|' || PrintName From Products Where ProductID=2")),
             QStringLiteral("Packing & Forwarding Charges|PKG|Packing"));
    {
        frmAddEdit_Products add;
        add.Connect_Product(-1, 1, 0);
        QVERIFY(!add.NameLocked());
        QVERIFY(!add.txtProdName->isReadOnly());
    }

    // Goods 4 on an invoice line, goods 5 only in a stock journal.
    QVERIFY(run({
        QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, CreatedByID, HSNCode) Values (4, 'A', 'Atta', 5, 3, 14, 25, 1, '1101')"),
        QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, CreatedByID, HSNCode) Values (5, 'B', 'Besan', 5, 3, 14, 25, 1, '1106')"),
        QStringLiteral("Insert Into Vouchers (VoucherID, AccountID, CreatedByID, InvAccID, VoucherDate, VoucherTypeID) Values (1, 1, 1, 2, '2024-04-01 00:00:00', 7)"),
        QStringLiteral("Insert Into VoucherDetails (ProductID, VoucherID) Values (4, 1)"),
        QStringLiteral("Insert Into StkJornal (StkJornalID, CreatedByID, GodownID, LastAlteredByID, StkJornalDate) Values (1, 1, 1, 1, '2024-04-01 00:00:00')"),
        QStringLiteral("Insert Into StkJornalDetails (ProductID, ProdUnitID, StkJornalID, Qty) Values (5, 3, 1, 10)"),
    }));
    {
        // Product 4 appears on a voucher line, so GST, NoGST, units and relation are locked, while
        // name and MRP stay editable.
        frmAddEdit_Products used;
        used.Connect_Product(4, 2, 0);
        QVERIFY(used.UsedLocked());
        QVERIFY(!used.cboGSTGroup->isEnabled());
        QVERIFY(!used.cboUnits->isEnabled());
        QVERIFY(!used.cboAltUnit->isEnabled());
        QVERIFY(used.txtUnitRelation->isReadOnly());
        QVERIFY(!used.chkNoGST->isEnabled());
        QVERIFY(!used.txtProdName->isReadOnly());
        QVERIFY(!used.txtMRP->isReadOnly());
        // Even a change that reaches the boxes is not stored.
        select(used.cboGSTGroup, 7);
        select(used.cboAltUnit, 3);
        used.txtMRP->setText(QStringLiteral("45"));
        used.cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList());
    }
    // GST group 5 and alternate unit 14 survive though the boxes held 7 and 3; only the MRP of 45
    // was saved.
    QCOMPARE(text(QStringLiteral("Select GSTGroupID || ',' || IsNoGST || ',' || ProdUnitID || ',' || AltUnitID || ',' || UnitRelation || ',' || MRP From Products Where ProductID=4")),
             QStringLiteral("5,0,3,14,25.0,45.0"));
    {
        // Use in a stock journal alone does not lock product 5.
        frmAddEdit_Products stockOnly;
        stockOnly.Connect_Product(5, 2, 0);
        QVERIFY(!stockOnly.UsedLocked());
        QVERIFY(stockOnly.cboGSTGroup->isEnabled());
        QVERIFY(stockOnly.cboUnits->isEnabled());
        QVERIFY(!stockOnly.txtUnitRelation->isReadOnly());
    }
    // The database refuses to delete a product that an invoice names.
    QVERIFY(!run({QStringLiteral("Delete From Products Where ProductID=4")}));
    // The failed delete leaves product 4 in place.
    QCOMPARE(text(QStringLiteral("Select Count(*) From Products Where ProductID=4")), QStringLiteral("1"));
}

void TestProductForm::productModesAndOpener()
{
    ScriptedBoxes boxes;
    {
        frmAddEdit_Products view;
        // Mode 3 views product 1: the header reads View Product and Save is disabled, so its click
        // does nothing and PrintName keeps its value.
        view.Connect_Product(1, 3, -1);
        QCOMPARE(view.LBHdr->text(), QStringLiteral("View Product"));
        QVERIFY(!view.cmdSave->isEnabled());
        view.txtPrintName->setText(QStringLiteral("Typed"));
        view.cmdSave->click();
        QCOMPARE(text(QStringLiteral("Select PrintName From Products Where ProductID=1")), QStringLiteral("Freight Charges"));

        frmAddEdit_Products none;
        // An id with no row raises No Such Product Exists and leaves the boxes empty.
        none.Connect_Product(77, 2, 0);
        QCOMPARE(boxes.prompts(), QStringList{"No Such Product Exists"});
        QCOMPARE(none.txtProdName->text(), QString());
        // The prompts are cleared so the opener checks below start from an empty list.
        boxes.clear();
    }

    // The opener returns the saved id, and 0 when the window closed without a save.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Products *>(d);
        QVERIFY(f);
        f->txtProdName->setText(QStringLiteral("Jaggery"));
        f->txtHSNCode->setText(QStringLiteral("1701"));
        select(f->cboGSTGroup, 5);
        select(f->cboUnits, 3);
        f->cmdSave->click();
    });
    QCOMPARE(ThisApp::OpenProductForm(-1, 1, false), 4);
    // Closing without saving makes the opener return 0.
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmAddEdit_Products *>(d)->cmdClose->click(); });
    QCOMPARE(ThisApp::OpenProductForm(4, 2, false), 0);
    // A true last argument opens the form as a service, so the goods panel is hidden.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *f = qobject_cast<frmAddEdit_Products *>(d);
        QVERIFY(!f->fraGoods->isVisibleTo(f));
        f->cmdClose->click();
    });
    QCOMPARE(ThisApp::OpenProductForm(1, 3, true), 0);
    QCOMPARE(boxes.prompts(), QStringList());
    // After each opener call the form is gone again.
    QVERIFY(!formStillLoaded<frmAddEdit_Products>());

    // Developer mode: the id in the caption, the saved id shown, the statement logged.
    IsDevMode = true;
    frmAddEdit_Products dev;
    dev.Connect_Product(4, 2, 0);
    QCOMPARE(dev.windowTitle(), QStringLiteral("4"));
    dev.cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{"Product ID : 4"});
    // The log is read from AppFolder and must hold an Update statement, since product 4 already
    // exists.
    const QByteArray log = readFile(AppFolder + QStringLiteral("qe_sql_log.txt"));
    QVERIFY(log.contains("c.add \" Update Products Set"));
}

// QTEST_MAIN builds the application object and runs every private slot, with each data slot
// feeding its test row by row.
QTEST_MAIN(TestProductForm)
#include "tst_productform.moc"
#include "moc_MasterFormsFixture.cpp"
