#include "BenchData.h"

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Currency.h"
#include "platform/VB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace BenchData {

namespace {

// Raised inside the generator; Fill turns it into its error text.
struct Failure {
    QString message;
};

// ---------------------------------------------------------------------------------------
// Random numbers: xoshiro256** seeded through splitmix64, with our own range mapping, so
// that a seed gives the same rows with any standard library.
// ---------------------------------------------------------------------------------------

class Rng {
public:
    explicit Rng(quint64 seed)
    {
        quint64 x = seed;
        for (quint64 &s : m_s) {
            x += 0x9E3779B97F4A7C15ull;
            quint64 z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }

    quint64 next()
    {
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // 0 <= result < n (n > 0), without modulo bias.
    quint64 below(quint64 n)
    {
        if (n <= 1) { return 0; }
        unsigned __int128 m = static_cast<unsigned __int128>(next()) * n;
        quint64 low = static_cast<quint64>(m);
        if (low < n) {
            const quint64 threshold = (0 - n) % n;
            while (low < threshold) {
                m = static_cast<unsigned __int128>(next()) * n;
                low = static_cast<quint64>(m);
            }
        }
        return static_cast<quint64>(m >> 64);
    }
    // lo <= result <= hi.
    qint64 range(qint64 lo, qint64 hi) { return hi <= lo ? lo : lo + qint64(below(quint64(hi - lo + 1))); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(int permille) { return below(1000) < quint64(permille); }
    // An index below n, small ones far more often (power > 1 skews harder).
    int skewed(int n, double power)
    {
        const int i = int(double(n) * std::pow(unit(), power));
        return std::clamp(i, 0, n - 1);
    }
    template <typename T> const T &pick(const std::vector<T> &v) { return v[size_t(below(v.size()))]; }
    template <typename T> void shuffle(std::vector<T> &v)
    {
        for (size_t i = v.size(); i > 1; --i) { std::swap(v[i - 1], v[size_t(below(i))]); }
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> m_s{};
};

// ---------------------------------------------------------------------------------------
// Database helpers
// ---------------------------------------------------------------------------------------

QString dbError(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void exec(sqlite3 *db, const QByteArray &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        Failure f{QString::fromUtf8(message ? message : "error") + QStringLiteral(" in: ")
                  + QString::fromUtf8(sql)};
        sqlite3_free(message);
        throw f;
    }
}

// The first column of the first row as text (empty when there is no row).
QByteArray scalar(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        throw Failure{dbError(db) + QStringLiteral(" in: ") + QString::fromUtf8(sql)};
    }
    QByteArray out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        out = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    } else if (rc != SQLITE_DONE) {
        const QString e = dbError(db);
        sqlite3_finalize(st);
        throw Failure{e};
    }
    sqlite3_finalize(st);
    return out;
}

// One prepared INSERT with its column list; values are bound in column order.
class Insert {
public:
    Insert(sqlite3 *db, const char *table, std::initializer_list<const char *> columns)
        : m_db(db), m_columns(int(columns.size()))
    {
        QByteArray sql = QByteArray("INSERT INTO ") + table + " (";
        QByteArray values;
        bool first = true;
        for (const char *c : columns) {
            if (!first) { sql += ", "; values += ", "; }
            sql += c;
            values += '?';
            first = false;
        }
        sql += ") VALUES (" + values + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            throw Failure{dbError(db) + QStringLiteral(" in: ") + QString::fromUtf8(sql)};
        }
        m_table = table;
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &i(qint64 v) { sqlite3_bind_int64(m_stmt, ++m_at, v); return *this; }
    Insert &m(Currency v) { sqlite3_bind_double(m_stmt, ++m_at, v.toDouble()); return *this; }
    Insert &t(const QByteArray &v)
    {
        sqlite3_bind_text(m_stmt, ++m_at, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &t(const QString &v) { return t(v.toUtf8()); }
    Insert &t(const char *v) { return t(QByteArray(v)); }

    void run()
    {
        if (m_at != m_columns) {
            throw Failure{QStringLiteral("%1: %2 values bound for %3 columns")
                              .arg(QString::fromLatin1(m_table)).arg(m_at).arg(m_columns)};
        }
        if (sqlite3_step(m_stmt) != SQLITE_DONE) {
            const QString e = dbError(m_db);
            sqlite3_reset(m_stmt);
            throw Failure{QString::fromLatin1(m_table) + QStringLiteral(": ") + e};
        }
        sqlite3_reset(m_stmt);
        m_at = 0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    const char *m_table = "";
    int m_columns;
    int m_at = 0;
};

// ---------------------------------------------------------------------------------------
// Fixed material: states and towns, names, goods and services
// ---------------------------------------------------------------------------------------

struct Town {
    const char *name;
    int pinPrefix;
};
struct StateTowns {
    int stateId;
    int weight;       // share of the parties outside the company's state
    const char *std;  // telephone area code of the first town
    std::vector<Town> towns;
};

const std::vector<StateTowns> &stateTowns()
{
    static const std::vector<StateTowns> s = {
        {27, 0, "020", {{"Pune", 411}, {"Mumbai", 400}, {"Nagpur", 440}, {"Nashik", 422},
                        {"Aurangabad", 431}, {"Kolhapur", 416}, {"Solapur", 413}, {"Thane", 400}}},
        {24, 14, "079", {{"Ahmedabad", 380}, {"Surat", 395}, {"Vadodara", 390}, {"Rajkot", 360}}},
        {29, 12, "080", {{"Bengaluru", 560}, {"Mysuru", 570}, {"Hubballi", 580}, {"Belagavi", 590}}},
        {7, 10, "011", {{"New Delhi", 110}, {"Delhi", 110}}},
        {33, 8, "044", {{"Chennai", 600}, {"Coimbatore", 641}, {"Madurai", 625}}},
        {9, 8, "0522", {{"Lucknow", 226}, {"Kanpur", 208}, {"Noida", 201}, {"Agra", 282}}},
        {8, 6, "0141", {{"Jaipur", 302}, {"Jodhpur", 342}, {"Udaipur", 313}}},
        {23, 7, "0731", {{"Indore", 452}, {"Bhopal", 462}, {"Jabalpur", 482}}},
        {36, 7, "040", {{"Hyderabad", 500}, {"Warangal", 506}}},
        {19, 5, "033", {{"Kolkata", 700}, {"Howrah", 711}}},
        {30, 5, "0832", {{"Panaji", 403}, {"Margao", 403}}},
        {6, 4, "0124", {{"Gurugram", 122}, {"Faridabad", 121}}},
        {3, 3, "0161", {{"Ludhiana", 141}, {"Amritsar", 143}}},
        {32, 3, "0484", {{"Kochi", 682}, {"Thiruvananthapuram", 695}}},
        {37, 3, "0891", {{"Visakhapatnam", 530}, {"Vijayawada", 520}}},
        {22, 2, "0771", {{"Raipur", 492}}},
        {10, 2, "0612", {{"Patna", 800}}},
        {21, 2, "0674", {{"Bhubaneswar", 751}}},
        {18, 1, "0361", {{"Guwahati", 781}}},
        {5, 1, "0135", {{"Dehradun", 248}}},
    };
    return s;
}

const char *const kNamePrefixes[] = {
    "Shree", "Sri", "Jai", "New", "Om", "Royal", "Sai", "Balaji", "Ganesh", "Laxmi", "Krishna",
    "Mahalaxmi", "Vijay", "Om Sai", "Siddhi", "Navkar", "Jain", "Patel", "Sharma", "Mehta",
    "Agarwal", "Gupta", "Bansal", "Reddy", "Iyer", "Nair", "Kulkarni", "Deshmukh", "Joshi", "Shah",
    "Modern", "National", "Bharat", "Hindustan", "Supreme", "Star", "Unique", "Perfect", "Prime",
    "Matoshree"};
const char *const kNameCores[] = {
    "Traders", "Enterprises", "Agencies", "Distributors", "Industries", "Steel", "Hardware",
    "Electricals", "Textiles", "Pharma", "Foods", "Chemicals", "Plastics", "Paints", "Builders",
    "Constructions", "Motors", "Auto Parts", "Stores", "Marketing", "Suppliers", "Impex",
    "Polymers", "Tiles", "Timber", "Electronics", "Sales Corporation", "Provisions", "Jewellers",
    "Agro Services"};
const char *const kNameSuffixes[] = {"", "", "Pvt Ltd", "LLP", "& Co.", "& Sons", "Brothers"};

const char *const kFirstNames[] = {
    "Ramesh", "Suresh", "Mahesh", "Rajesh", "Anil", "Sunil", "Vijay", "Ajay", "Sanjay", "Prakash",
    "Deepak", "Amit", "Rahul", "Rohit", "Sachin", "Nitin", "Pooja", "Priya", "Neha", "Sneha",
    "Anita", "Sunita", "Kavita", "Asha", "Meena", "Rekha", "Vikas", "Manoj", "Ganesh", "Arjun",
    "Kiran", "Swati", "Yogesh", "Santosh", "Harish", "Lakshmi", "Farhan", "Imran", "Joseph", "Gurpreet"};
const char *const kLastNames[] = {
    "Patil", "Kulkarni", "Deshpande", "Joshi", "Shinde", "Pawar", "Jadhav", "More", "Sharma",
    "Verma", "Gupta", "Singh", "Yadav", "Mehta", "Shah", "Patel", "Desai", "Nair", "Iyer", "Reddy",
    "Rao", "Khan", "Shaikh", "D'Souza", "Fernandes", "Gill", "Bose", "Das", "Mishra", "Pandey"};
const char *const kStreets[] = {
    "MG Road", "Station Road", "Market Yard", "Laxmi Road", "Nehru Nagar", "Gandhi Chowk",
    "Industrial Estate", "MIDC Area", "Shivaji Nagar", "Ring Road", "Tilak Road", "Link Road",
    "Transport Nagar", "Main Bazaar", "Old City"};
const char *const kBanks[] = {
    "State Bank of India", "HDFC Bank", "ICICI Bank", "Axis Bank", "Bank of Baroda",
    "Punjab National Bank", "Canara Bank", "Union Bank of India", "Kotak Mahindra Bank",
    "Bank of Maharashtra", "IDBI Bank", "Cosmos Bank"};

// One kind of goods: the units it is counted in, its tax and its price range.
struct GoodsKind {
    const char *name;
    const char *hsn;          // empty when GST is not applicable (group 0)
    int gstGroup;
    int unit, altUnit;        // altUnit == unit: one unit only
    const char *relation;     // master units in one alternate unit
    int priceLo, priceHi;     // sales rate per master unit, rupees
    int maxQty;               // a large sale, in master units
    bool decimalQty;
    int prodGroup;
    int cessRate;
    const char *variants;     // '|' separated
    const char *description;
};

// Units: 1 Nos, 2 Pcs, 3 Kg, 4 Gm, 5 Ltr, 7 Mtr, 9 Sq Ft, 10 Box, 12 Pair, 13 Dozen, 14 Bag,
// 15 Bundle, 16 Roll, 17 Packet, 18 Carton, 19 Bottle, 20 Ton, 21 Quintal.
// GST groups: 0 not applicable, 1 0%, 2 0.25%, 3 1.5%, 4 3%, 5 5%, 6 12%, 7 18%, 8 28%, 9 40%.
const std::vector<GoodsKind> &goodsKinds()
{
    static const std::vector<GoodsKind> k = {
        {"PVC Pipe", "39172390", 7, 7, 15, "6", 40, 250, 300, false, 1, 0, "20mm|25mm|32mm|40mm|50mm|63mm|75mm|110mm", "ISI marked, 6 kg/cm2"},
        {"Cement", "25232910", 8, 14, 20, "20", 330, 450, 200, false, 1, 0, "OPC 43 Grade|OPC 53 Grade|PPC|PSC|White", "50 kg bag"},
        {"TMT Bar", "72142090", 7, 3, 21, "100", 55, 75, 2000, true, 1, 0, "8mm|10mm|12mm|16mm|20mm|25mm|32mm", "Fe 500D"},
        {"Wall Putty", "32149090", 7, 14, 14, "1", 600, 950, 100, false, 1, 0, "20 kg|40 kg", ""},
        {"Emulsion Paint", "32091090", 7, 5, 5, "1", 180, 650, 200, true, 1, 0, "White|Ivory|Sky Blue|Lemon|Peach|Grey|Apricot|Lilac", ""},
        {"Ceramic Floor Tile", "69072100", 7, 9, 10, "16", 35, 120, 2000, false, 1, 0, "600x600 Matt|600x600 Glossy|300x300 Anti Skid|800x800 Polished|1200x600 Marble", ""},
        {"Plywood", "44123100", 7, 9, 9, "1", 45, 180, 1000, false, 14, 0, "6mm|9mm|12mm|18mm|19mm BWP|25mm", ""},
        {"LED Bulb", "85395000", 6, 1, 10, "10", 60, 350, 500, false, 2, 0, "7W|9W|12W|15W|20W|Cool Day|Warm White", ""},
        {"Copper Wire", "85444999", 7, 7, 16, "90", 12, 95, 1000, false, 2, 0, "0.75 sqmm|1 sqmm|1.5 sqmm|2.5 sqmm|4 sqmm|6 sqmm", "FR PVC insulated"},
        {"Modular Switch", "85365090", 7, 2, 10, "20", 35, 180, 500, false, 2, 0, "6A 1 Way|6A 2 Way|16A|Bell Push|Fan Regulator|USB Socket", ""},
        {"MCB", "85362090", 7, 2, 10, "12", 180, 900, 200, false, 2, 0, "6A SP|10A SP|16A SP|32A DP|40A DP|63A TP", ""},
        {"Ceiling Fan", "84145120", 7, 1, 1, "1", 1400, 4800, 50, false, 2, 0, "1200mm|1400mm|900mm|BLDC 1200mm|Decorative", ""},
        {"Basmati Rice", "10063020", 5, 3, 14, "25", 70, 180, 500, true, 3, 0, "Classic|Premium|Super|Dubar|Tibar|Mogra", ""},
        {"Wheat Atta", "11010000", 1, 3, 14, "10", 28, 55, 500, true, 3, 0, "Chakki Fresh|Whole Wheat|MP Sharbati|Multigrain", "Loose, unbranded"},
        {"Sugar", "17019990", 5, 3, 21, "100", 36, 48, 2000, true, 3, 0, "S-30|M-30|Sulphurless|Brown", ""},
        {"Tea", "09024020", 5, 3, 17, "0.25", 220, 650, 100, true, 3, 0, "Assam CTC|Darjeeling Leaf|Masala|Green|Premium Dust", ""},
        {"Groundnut Oil", "15081000", 5, 5, 18, "15", 140, 220, 300, true, 3, 0, "Filtered|Refined|Cold Pressed|Double Filtered", ""},
        {"Toor Dal", "07136000", 5, 3, 14, "30", 95, 160, 500, true, 3, 0, "Unpolished|Polished|Premium|Desi", ""},
        {"Loose Pulses", "", 0, 3, 21, "100", 70, 140, 1000, true, 3, 0, "Moong|Masoor|Chana|Urad", "Sold loose"},
        {"Fresh Milk", "04012000", 1, 5, 5, "1", 48, 70, 500, true, 16, 0, "Toned|Full Cream|Double Toned|Cow", ""},
        {"Paneer", "04069000", 5, 3, 3, "1", 280, 420, 50, true, 16, 0, "Fresh|Malai|Low Fat", ""},
        {"Ghee", "04059020", 6, 3, 18, "12", 480, 720, 100, true, 16, 0, "Cow|Buffalo|Desi Danedar", ""},
        {"Fresh Vegetables", "07099990", 1, 3, 3, "1", 20, 80, 500, true, 16, 0, "Onion|Potato|Tomato|Cabbage|Cauliflower|Brinjal", ""},
        {"Long Notebook", "48202000", 6, 1, 13, "12", 35, 90, 500, false, 4, 0, "172 Pages|200 Pages|240 Pages|Ruled|Unruled", ""},
        {"A4 Copier Paper", "48025690", 6, 17, 10, "5", 230, 360, 200, false, 4, 0, "70 GSM|75 GSM|80 GSM", "500 sheets a ream"},
        {"Ball Pen", "96081019", 6, 2, 10, "50", 5, 25, 2000, false, 4, 0, "Blue|Black|Red|Gel Blue|Gel Black", ""},
        {"Cotton Shirting", "52083190", 5, 7, 16, "50", 90, 420, 500, true, 5, 0, "Plain White|Checks|Stripes|Linen Blend|Oxford", ""},
        {"Readymade Shirt", "62052000", 6, 2, 13, "12", 450, 1800, 200, false, 5, 0, "Formal S|Formal M|Formal L|Formal XL|Casual M|Casual L", ""},
        {"Saree", "54075290", 5, 2, 2, "1", 650, 6500, 50, false, 5, 0, "Silk|Cotton|Georgette|Chiffon|Banarasi|Kanjivaram", ""},
        {"Smartphone", "85171300", 7, 1, 1, "1", 7000, 45000, 20, false, 6, 0, "64GB|128GB|256GB|4GB RAM|6GB RAM|8GB RAM", "With charger and 1 year warranty"},
        {"Laptop", "84713010", 7, 1, 1, "1", 28000, 95000, 10, false, 6, 0, "i3 8GB|i5 8GB|i5 16GB|i7 16GB|Ryzen 5|Ryzen 7", ""},
        {"Split Air Conditioner", "84151010", 8, 1, 1, "1", 26000, 62000, 10, false, 6, 0, "1 Ton 3 Star|1.5 Ton 3 Star|1.5 Ton 5 Star|2 Ton Inverter", ""},
        {"LED Television", "85287217", 7, 1, 1, "1", 12000, 85000, 10, false, 6, 0, "32 inch|43 inch|50 inch|55 inch|65 inch", ""},
        {"Door Hinge", "83021010", 7, 2, 10, "24", 18, 120, 1000, false, 7, 0, "3 inch|4 inch|5 inch|SS|Brass|Heavy", ""},
        {"Wood Screw", "73181200", 7, 10, 10, "1", 45, 220, 500, false, 7, 0, "1 inch|1.5 inch|2 inch|3 inch|Self Tapping", "Box of 100"},
        {"GI Wire", "72172000", 7, 3, 16, "25", 70, 110, 1000, true, 7, 0, "10 Gauge|12 Gauge|14 Gauge|16 Gauge", ""},
        {"Gold Chain", "71131910", 4, 4, 4, "1", 5200, 7200, 100, true, 8, 0, "22K|18K|22K Hallmarked|Rope|Box", "BIS hallmarked"},
        {"Silver Anklet", "71131120", 4, 4, 4, "1", 70, 95, 500, true, 8, 0, "Plain|Ghungroo|Designer", ""},
        {"Cut Diamond", "71023910", 2, 1, 1, "1", 15000, 250000, 5, false, 8, 0, "0.10 ct|0.25 ct|0.50 ct|1.00 ct", "Certified"},
        {"Synthetic Gemstone", "71049100", 3, 1, 1, "1", 500, 4000, 50, false, 8, 0, "Ruby|Emerald|Sapphire|Topaz", ""},
        {"Paracetamol Tablet", "30049099", 6, 10, 18, "50", 18, 60, 500, false, 9, 0, "500mg|650mg|Kids 250mg", "Strip of 10 tablets per box"},
        {"Surgical Gloves", "40151900", 6, 12, 10, "50", 8, 25, 2000, false, 9, 0, "Small|Medium|Large|Powder Free", ""},
        {"Urea Fertiliser", "31021000", 5, 14, 20, "20", 260, 300, 500, false, 10, 0, "Neem Coated|Granular", "50 kg bag"},
        {"Pesticide", "38089199", 7, 5, 19, "0.5", 380, 1600, 200, true, 10, 0, "Chlorpyrifos|Imidacloprid|Mancozeb|Glyphosate", ""},
        {"Hybrid Seeds", "12099990", 1, 17, 17, "1", 120, 950, 500, false, 10, 0, "Tomato|Chilli|Cotton|Maize|Okra", ""},
        {"Engine Oil", "27101980", 7, 5, 18, "10", 280, 520, 200, true, 11, 0, "20W40|10W30|15W40|5W30 Synthetic", ""},
        {"Motorcycle Tyre", "40114010", 8, 1, 1, "1", 1200, 3800, 50, false, 11, 0, "2.75-17|3.00-17|90/90-12|100/90-17", ""},
        {"Car Battery", "85071000", 8, 1, 1, "1", 3800, 9500, 20, false, 11, 0, "35Ah|45Ah|55Ah|65Ah", "With exchange warranty"},
        {"Aerated Drink", "22021010", 8, 19, 18, "24", 20, 95, 500, false, 12, 12, "250ml|500ml|600ml|1.25L|2L", ""},
        {"Packaged Drinking Water", "22011010", 7, 19, 18, "12", 10, 35, 1000, false, 12, 0, "500ml|1L|2L|20L Jar", ""},
        {"Pan Masala", "21069020", 9, 17, 10, "48", 5, 180, 500, false, 12, 0, "Regular|Premium|Elaichi", ""},
        {"Detergent Powder", "34022090", 7, 3, 14, "10", 70, 240, 500, true, 13, 0, "Lemon|Front Load|Top Load|Matic", ""},
        {"Toilet Soap", "34011190", 7, 2, 18, "72", 22, 75, 2000, false, 13, 0, "Sandal|Neem|Rose|Lime|Aloe Vera", ""},
        {"Floor Cleaner", "34029099", 7, 5, 19, "0.5", 90, 280, 500, true, 13, 0, "Pine|Lavender|Citrus|Jasmine", ""},
        {"Steel Almirah", "94032010", 7, 1, 1, "1", 8500, 24000, 10, false, 14, 0, "Single Door|Double Door|With Locker|Slim", ""},
        {"Office Chair", "94013000", 7, 1, 1, "1", 2200, 14000, 50, false, 14, 0, "Mesh Back|Executive|Revolving|Visitor", ""},
        {"Leather Shoes", "64039990", 7, 12, 18, "10", 1100, 4500, 100, false, 15, 0, "Formal 7|Formal 8|Formal 9|Formal 10|Loafer 8|Loafer 9", ""},
        {"Slippers", "64022090", 5, 12, 13, "12", 90, 450, 500, false, 15, 0, "Hawai 7|Hawai 8|Hawai 9|Flip Flop|Sliders", ""},
    };
    return k;
}

const char *const kBrands[] = {
    "Sahyadri", "Kaveri", "Himgiri", "Triveni", "Vindhya", "Narmada", "Nilgiri", "Aravali",
    "Konark", "Ajanta", "Shivneri", "Pragati", "Utkarsh", "Samrat", "Vishwas", "Navratna",
    "Parivar", "Suvarna", "Indus", "Godavari", "Satpura", "Malabar", "Deccan", "Tulja",
    "Vaibhav", "Anmol", "Shubh", "Swastik", "Rajhans", "Chetak"};

struct ServiceKind {
    const char *name;
    const char *sac;
    int gstGroup;
    int taxableLo, taxableHi;
};
const std::vector<ServiceKind> &serviceKinds()
{
    static const std::vector<ServiceKind> s = {
        {"Installation Charges", "995461", 7, 300, 8000},
        {"Annual Maintenance Contract", "998713", 7, 2000, 60000},
        {"Labour Charges", "998719", 7, 200, 15000},
        {"Transportation Charges", "996511", 5, 500, 25000},
        {"Consultancy Fees", "998311", 7, 2500, 100000},
        {"Repair Service", "998714", 7, 250, 12000},
        {"Loading Charges", "996719", 7, 200, 5000},
        {"Equipment Hire Charges", "997319", 7, 1000, 40000},
        {"Commission", "996111", 7, 500, 50000},
        {"Printing Service", "998912", 6, 300, 20000},
        {"Testing Charges", "998346", 7, 500, 15000},
        {"Training Fees", "999293", 7, 1500, 45000},
        {"Courier Charges", "996812", 7, 100, 3000},
        {"Design Service", "998391", 7, 2000, 75000},
        {"Warehousing Charges", "996729", 7, 1000, 30000},
    };
    return s;
}
const char *const kServiceQualifiers[] = {
    "Residential", "Commercial", "Industrial", "Onsite", "Workshop", "Annual", "Quarterly",
    "Monthly", "Express", "Standard", "Local", "Outstation"};

const char *const kProdGroups[] = {
    "Building Material", "Electricals", "Grocery", "Stationery", "Textiles", "Electronics",
    "Hardware", "Jewellery", "Pharma", "Agri Inputs", "Automobile", "Beverages", "Home Care",
    "Furniture", "Footwear", "Dairy & Fresh"};
const char *const kProdCats[] = {"Fast Moving", "Regular", "Slow Moving", "Premium", "Economy"};

const char *const kInvoiceRemarks[] = {
    "Goods once sold will not be taken back", "Delivered at site", "Urgent delivery",
    "As per PO dated last week", "Door delivery", "Against advance", "Rate as per quotation",
    "Part supply", "Replacement for damaged goods", "Festival offer"};
const char *const kReceiptNarrations[] = {
    "Being amount received", "On account", "Received against our bills", "Part payment received",
    "Received by NEFT", "Received by cheque", "Advance received against order"};
const char *const kPaymentNarrations[] = {
    "Paid against bills", "Advance paid", "Paid by NEFT", "Monthly rent paid",
    "Salary paid for the month", "Paid by cheque", "Freight paid"};
const char *const kReturnReasons[] = {
    "damaged in transit", "short shelf life", "wrong size sent", "excess supply",
    "quality not as per sample", "rate difference", "order cancelled by the party", "leakage"};
const char *const kDeliveries[] = {
    "delivered at site", "door delivery", "freight paid by us", "freight to pay",
    "delivered through our tempo", "picked up by the party", "sent by courier", "part supply"};

// ---------------------------------------------------------------------------------------
// Tax arithmetic of the invoice window
// ---------------------------------------------------------------------------------------

// Percentage of an amount: the product in the money type, then /100 to 2 decimals (half even).
Currency pct(Currency amount, Currency rate) { return (amount * rate).percent(Currency(1), 2); }

// ---------------------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------------------

struct Party {
    int id;
    bool customer;
    int stateId;
    int regType;
    bool ecom;
    QByteArray gstNo;
};

struct Product {
    int id;
    bool service;
    int unit, altUnit;
    Currency relation;
    Currency mrp, purRate;
    int gstGroup;
    Currency cessRate;
    QByteArray hsn, description;
    int maxQty;
    bool decimalQty;
    int taxableLo, taxableHi;   // services
    Currency openingStock;
};

// One document of the schedule; its details are drawn when it is written.
struct Doc {
    int day;            // days from the first date
    int second;         // time of day of the entry
    quint8 kind;        // voucher type
    quint8 lines;       // ledger lines (vouchers and journals)
    quint8 variant;     // journal pattern
    bool cancelled;
};

// Journal pattern flag: expenses booked with their input tax.
constexpr quint8 kWithTax = 0x10;

struct Line {
    const Product *p;
    Currency qty, mqty, aqty, rate, discRate, discount, taxable, sgstRate, cgstRate, sgst, cgst,
        cessRate, cess, netRate, amount, relation;
    int selUnit, masterUnit, altUnit;
    bool service;
};

struct Posting {
    int account;
    int side;           // 1 debit, 2 credit
    Currency amount;
    int revAccount;
    QByteArray chqNo, bankName, chqDate, remarks;
};

class Generator {
public:
    // The narrations draw from a stream of their own: the books' figures are those the seed
    // gives whatever words are written beside them.
    Generator(sqlite3 *db, const Options &o) : m_db(db), m_opt(o), m_rng(o.seed), m_talk(o.seed ^ 0x4E61727261746521ull) {}

    void run(Summary &s)
    {
        prepare();
        writeCompany();
        writeProductGroups();
        writeLedgers();
        writeParties();
        writeProducts();
        schedule();
        writeDocuments(s);
    }

private:
    // ---- set-up ----

    void prepare()
    {
        if (m_opt.years < 1 || m_opt.years > 50) { throw Failure{QStringLiteral("years must be 1 to 50")}; }
        if (m_opt.parties < 2) { throw Failure{QStringLiteral("at least two parties are needed")}; }
        if (m_opt.products < 1) { throw Failure{QStringLiteral("at least one product is needed")}; }
        if (m_opt.invoices < 0) { throw Failure{QStringLiteral("the invoice count is negative")}; }
        if (scalar(m_db, "SELECT count(*) FROM Trans") != "0"
            || scalar(m_db, "SELECT count(*) FROM Vouchers") != "0"
            || scalar(m_db, "SELECT count(*) FROM Accounts WHERE AccountID > 5") != "0") {
            throw Failure{QStringLiteral("the database already holds data")};
        }
        m_last = m_opt.endDate.isValid() ? m_opt.endDate : QDate::currentDate();
        m_first = m_last.addYears(-m_opt.years).addDays(1);
        m_days = int(m_first.daysTo(m_last)) + 1;

        // Tax rates of the GST groups as the database holds them.
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT GSTGroupID, CGST, SGST FROM GSTGroups", -1, &st, nullptr) != SQLITE_OK) {
            throw Failure{dbError(m_db)};
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int id = sqlite3_column_int(st, 0);
            m_cgst[id] = Currency::fromDouble(sqlite3_column_double(st, 1));
            m_sgst[id] = Currency::fromDouble(sqlite3_column_double(st, 2));
        }
        sqlite3_finalize(st);
        for (int g = 0; g <= 9; ++g) {
            if (!m_cgst.count(g)) { throw Failure{QStringLiteral("GST group %1 is missing").arg(g)}; }
        }
        for (int d = 0; d < m_days; ++d) {
            const QDateTime dt(m_first.addDays(d), QTime(0, 0), Qt::UTC);
            m_dayText.push_back(vb::SqlDateText(dt).toUtf8());
            m_finYear.push_back(basQeGlobal::GetFinYearLabel(dt, true).toUtf8());
            m_slashDate.push_back(basQeGlobal::FormatDate(dt).toUtf8());
        }
        m_noDate = vb::SqlDateText(vb::NoDate()).toUtf8();
        m_dayZero = vb::SqlDateText(vb::DayZero()).toUtf8();
        // Every shipped account name stays taken.
        m_names.insert(QStringLiteral("cash"));
        m_names.insert(QStringLiteral("sales"));
        m_names.insert(QStringLiteral("purchase"));
        m_names.insert(QStringLiteral("sales return"));
        m_names.insert(QStringLiteral("purchase return"));
    }

    QByteArray dateTime(int day, int second) const
    {
        const QDateTime dt(m_first.addDays(day), QTime(0, 0).addSecs(second), Qt::UTC);
        return vb::SqlDateText(dt).toUtf8();
    }
    // A day before the data starts (masters are created then).
    QByteArray beforeStart(int daysBefore, int second) const
    {
        const QDateTime dt(m_first.addDays(-daysBefore), QTime(0, 0).addSecs(second), Qt::UTC);
        return vb::SqlDateText(dt).toUtf8();
    }
    QByteArray dateOf(int day) const
    {
        if (day >= 0 && day < m_days) { return m_dayText[size_t(day)]; }
        return vb::SqlDateText(QDateTime(m_first.addDays(day), QTime(0, 0), Qt::UTC)).toUtf8();
    }

    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i) { s += QLatin1Char(char('0' + m_rng.below(10))); }
        return s;
    }
    QString letters(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i) { s += QLatin1Char(char('A' + m_rng.below(26))); }
        return s;
    }
    QString mobile() { return QString::number(m_rng.range(6, 9)) + digits(9); }
    // A name not yet used by any account (names are unique ignoring case).
    bool claimName(const QString &name)
    {
        const QString key = name.toLower();
        if (m_names.contains(key)) { return false; }
        m_names.insert(key);
        return true;
    }
    template <size_t N> const char *pickText(const char *const (&list)[N]) { return list[m_rng.below(N)]; }

    // ---- narrations ----
    // What a clerk writes on a document: words of its own each time, naming its number, its
    // party or a reference, short or running over a line or two, in the mix real books show.

    template <size_t N> QString say(const char *const (&list)[N]) { return QString::fromUtf8(list[m_talk.below(N)]); }
    QString talkDigits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i) { s += QLatin1Char(char('0' + m_talk.below(10))); }
        return s;
    }
    QString nameOf(int account) const
    {
        return account > 0 && size_t(account) < m_nameOf.size() ? m_nameOf[size_t(account)] : QString();
    }
    QString slashDate(int day) const
    {
        return QString::fromUtf8(m_slashDate[size_t(std::clamp(day, 0, m_days - 1))]);
    }
    // A bill of another document: its kind's abbreviation and a number of the year.
    QString billRef(int type, int day)
    {
        return QString::fromUtf8(ThisApp::GetVoucherTypeAbbr(type).toUtf8()) + QLatin1Char('/')
             + QString::number(m_talk.range(1, 2500)).rightJustified(4, QLatin1Char('0'))
             + QStringLiteral(" dated ") + slashDate(day - int(m_talk.range(1, 60)));
    }

    // An invoice's remark (its narration and its ledger lines' remarks too). `phrase` is a
    // stock phrase the clerk chose, if any.
    QString invoiceRemark(int type, const QByteArray &noText, const QString &party, const QString &phrase,
                          const QString &pInvNo, int day, int lines)
    {
        const QString no = QString::fromUtf8(noText);
        const QString po = QStringLiteral("PO/") + talkDigits(4);
        const QString who = party.isEmpty() ? QStringLiteral("cash customer") : party;
        switch (type) {
        case 7:
            switch (m_talk.below(6)) {
            case 0: return QStringLiteral("Sold to %1 vide bill %2").arg(who, no);
            case 1: return QStringLiteral("Goods sold vide bill %1 against %2 dated %3").arg(no, po, slashDate(day - int(m_talk.range(0, 20))));
            case 2: return QStringLiteral("Being goods sold vide bill %1 to %2, %3, lot %4").arg(no, who, say(kDeliveries), talkDigits(5));
            case 3: return QStringLiteral("Supply against order %1, %2 item(s), %3").arg(po).arg(lines).arg(say(kDeliveries));
            case 4: return phrase.isEmpty() ? no + QStringLiteral(" ") + say(kDeliveries) : phrase + QStringLiteral(", bill ") + no;
            default: return QStringLiteral("Bill %1 to %2").arg(no, who);
            }
        case 6:
            switch (m_talk.below(4)) {
            case 0: return QStringLiteral("Purchased from %1 vide their bill %2").arg(who, pInvNo);
            case 1: return QStringLiteral("Goods received vide bill %1 against our %2, LR %3").arg(pInvNo, po, talkDigits(6));
            case 2: return QStringLiteral("Being goods purchased from %1 vide bill %2, %3, entered as %4").arg(who, pInvNo, say(kDeliveries), no);
            default: return phrase.isEmpty() ? QStringLiteral("Bill %1 of %2").arg(pInvNo, who) : phrase + QStringLiteral(", their bill ") + pInvNo;
            }
        case 9:
            return m_talk.chance(500)
                       ? QStringLiteral("Goods returned by %1 against bill %2 (%3)").arg(who, billRef(7, day), say(kReturnReasons))
                       : QStringLiteral("Return %1 dated %2: %3").arg(no, slashDate(day), say(kReturnReasons));
        default:
            return m_talk.chance(500)
                       ? QStringLiteral("Returned to %1 against their bill %2 (%3)").arg(who, billRef(6, day), say(kReturnReasons))
                       : QStringLiteral("Debit note %1 dated %2 to %3, %4").arg(no, slashDate(day), who, say(kReturnReasons));
        }
    }

    // A receipt's, payment's or contra's narration; `phrase` a stock phrase chosen, if any.
    QString voucherNarration(int type, const QString &phrase, int a1, int a2, int day)
    {
        const QString who = nameOf(a1);
        const QString ref = talkDigits(6);
        const bool party = size_t(a1) < m_groupOf.size() && (m_groupOf[size_t(a1)] == 26 || m_groupOf[size_t(a1)] == 27);
        if (!party && type != 10) {
            // An income, expense or other ledger: what it was for.
            return phrase.isEmpty() ? QStringLiteral("%1 for %2, ref %3").arg(who, slashDate(day).mid(3), ref)
                                    : QStringLiteral("%1: %2, ref %3").arg(who, phrase, ref);
        }
        if (type == 3) {
            switch (m_talk.below(5)) {
            case 0: return QStringLiteral("Received from %1 against bill %2").arg(who, billRef(7, day));
            case 1: return QStringLiteral("Received by NEFT from %1, UTR %2%3").arg(who, QStringLiteral("SBIN"), talkDigits(12));
            case 2: return QStringLiteral("Part payment received, cheque %1 of %2").arg(ref, who);
            case 3: return phrase.isEmpty() ? QStringLiteral("On account, ref %1").arg(ref) : phrase + QStringLiteral(", ref ") + ref;
            default: return QStringLiteral("Being amount received from %1 against our bills up to %2, deposited in %3")
                         .arg(who, slashDate(day - int(m_talk.range(1, 45))), nameOf(a2));
            }
        }
        if (type == 2) {
            switch (m_talk.below(4)) {
            case 0: return QStringLiteral("Paid to %1 against bill %2").arg(who, QStringLiteral("INV/") + talkDigits(4));
            case 1: return QStringLiteral("%1 to %2, ref %3").arg(phrase.isEmpty() ? QStringLiteral("Paid") : phrase, who, ref);
            case 2: return QStringLiteral("Paid by cheque %1 drawn on %2").arg(ref, nameOf(a2));
            default: return QStringLiteral("Being amount paid to %1 towards bills of %2").arg(who, slashDate(day - int(m_talk.range(1, 45))).mid(3));
            }
        }
        // Contras: the stock phrase says which way the cash went.
        if (phrase == QLatin1String("Cash deposited"))
            return QStringLiteral("Cash deposited in %1, slip %2").arg(nameOf(a1), ref);
        if (phrase == QLatin1String("Cash withdrawn"))
            return QStringLiteral("Cash withdrawn from %1, self cheque %2").arg(nameOf(a2), ref);
        return QStringLiteral("Fund transfer from %1 to %2, ref %3").arg(nameOf(a2), nameOf(a1), ref);
    }

    // An amount between lo and hi rupees, small ones more often; with paise now and then.
    Currency amountBetween(qint64 lo, qint64 hi, int paisePermille)
    {
        const double l = std::log(double(lo)), h = std::log(double(hi));
        qint64 r = qint64(std::exp(l + m_rng.unit() * (h - l)));
        r = std::clamp(r, lo, hi);
        if (r > 2000 && m_rng.chance(500)) { r = std::max<qint64>(lo, r / 100 * 100); }
        Currency c = Currency::fromUnits(r);
        if (m_rng.chance(paisePermille)) { c += Currency::fromRaw(qint64(m_rng.below(100)) * 100); }
        return c;
    }

    // ---- company, groups, ledgers, parties, products ----

    QString pan(QChar entity, QChar initial)
    {
        return letters(3) + entity + initial + digits(4) + letters(1);
    }
    QString gstin(int stateId, const QString &panNo)
    {
        const QString first = QString::number(stateId).rightJustified(2, QLatin1Char('0')) + panNo
                            + QString::number(m_rng.range(1, 3)) + QLatin1Char('Z');
        return first + GstinCheckCharacter(first);
    }

    void writeCompany()
    {
        const QString panNo = pan(QLatin1Char('F'), QLatin1Char('S'));
        sqlite3_stmt *st = nullptr;
        const char *sql =
            "UPDATE Companies SET CompanyName = ?1, AddressLine1 = ?2, AddressLine2 = ?3, City = ?4,"
            " PinCode = ?5, StateID = ?6, GSTNo = ?7, PANNo = ?8, Phone1 = ?9, Phone2 = ?10,"
            " Email = ?11, WEB = ?12, BankName = ?13, BankBranch = ?14, BankAccNo = ?15, IFSC = ?16,"
            " ShortCode = ?17 WHERE CompanyID = 1";
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) { throw Failure{dbError(m_db)}; }
        const QList<QByteArray> v = {
            "Sahyadri Trading Company", "Shop No. 4, Shreeji Complex", "Market Yard", "Pune", "411037",
            QByteArray::number(CompanyStateID), gstin(CompanyStateID, panNo).toUtf8(), panNo.toUtf8(),
            "020-24260011", "9822012345", "accounts@sahyadritrading.in", "www.sahyadritrading.in",
            "State Bank of India", "Market Yard, Pune", "30120045678", "SBIN0001234", "STC"};
        for (int i = 0; i < v.size(); ++i) {
            sqlite3_bind_text(st, i + 1, v[i].constData(), int(v[i].size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) { throw Failure{dbError(m_db)}; }
    }

    void writeProductGroups()
    {
        Insert g(m_db, "ProdGroups", {"ProdGroupID", "ProdGroup"});
        int id = 0;
        for (const char *name : kProdGroups) { g.i(++id).t(name).run(); }
        Insert c(m_db, "ProdCat", {"ProdCatID", "ProdCat"});
        id = 0;
        for (const char *name : kProdCats) { c.i(++id).t(name).run(); }
    }

    std::unique_ptr<Insert> accountInsert()
    {
        return std::make_unique<Insert>(m_db, "Accounts", std::initializer_list<const char *>{
            "AccountID", "AccountGroupID", "AccountName", "AccountStatusID", "AddressLine1",
            "AddressLine2", "AddressLine3", "BaseGroupID", "City", "CompanyID", "CreatedByID",
            "CreatedOn", "EmailID", "FCMID", "GSTNo", "IsDisabled", "IsECom", "IsSystem", "MobileNo",
            "OpeningBalance", "PANNo", "Password", "PhoneNo", "PLGID", "RegTypeID", "StateID",
            "TransporterID"});
    }

    // A ledger or service account without address or tax details.
    int addLedger(Insert &ins, const char *name, int group, Currency opening = Currency(), int status = 1)
    {
        if (!claimName(QString::fromUtf8(name))) { throw Failure{QStringLiteral("duplicate ledger %1").arg(QString::fromUtf8(name))}; }
        const int id = m_nextAccount++;
        ins.i(id).i(group).t(name).i(status).t("").t("").t("").i(group).t("").i(1).i(1)
            .t(beforeStart(90, 11 * 3600 + int(m_rng.below(3600)))).t("").t("").t("").i(0).i(0).i(0)
            .t("").m(opening).t("").t("").t("").i(0).i(0).i(0).i(0);
        ins.run();
        m_groupOf.resize(size_t(id + 1), 0);
        m_groupOf[size_t(id)] = group;
        m_nameOf.resize(size_t(id + 1));
        m_nameOf[size_t(id)] = QString::fromUtf8(name);
        return id;
    }

    void writeLedgers()
    {
        m_groupOf.assign(6, 0);
        m_groupOf[1] = 18; m_groupOf[2] = 10; m_groupOf[3] = 11; m_groupOf[4] = 10; m_groupOf[5] = 11;
        m_nameOf = {QString(), QStringLiteral("Cash"), QStringLiteral("Sales"), QStringLiteral("Purchase"),
                    QStringLiteral("Sales Return"), QStringLiteral("Purchase Return")};
        auto ins = accountInsert();
        Insert &a = *ins;
        m_banks.push_back(addLedger(a, "State Bank of India - 3012", 16, Currency::fromUnits(350000)));
        m_banks.push_back(addLedger(a, "HDFC Bank - 5021", 16, Currency::fromUnits(185000)));
        m_banks.push_back(addLedger(a, "ICICI Bank - 0042", 16, Currency::fromUnits(62000)));
        m_banks.push_back(addLedger(a, "Bank of Baroda OD A/c", 17, Currency::fromUnits(400000), 2));
        m_pettyCash = addLedger(a, "Petty Cash", 18, Currency::fromUnits(5000));
        m_outTax = {addLedger(a, "Output CGST", 9), addLedger(a, "Output SGST", 9), addLedger(a, "Output IGST", 9)};
        m_inTax = {addLedger(a, "Input CGST", 9), addLedger(a, "Input SGST", 9), addLedger(a, "Input IGST", 9)};
        m_tdsPayable = addLedger(a, "TDS Payable", 9);
        m_gstPayable = addLedger(a, "GST Payable", 9);
        for (const char *n : {"Rent", "Salary", "Electricity Charges", "Telephone & Internet",
                              "Printing & Stationery", "Office Expenses", "Conveyance",
                              "Repairs & Maintenance", "Bank Charges", "Audit Fees", "Advertisement",
                              "Staff Welfare", "Freight Outward", "Interest Paid"}) {
            m_expenses.push_back(addLedger(a, n, 5));
        }
        m_salary = m_expenses[1];
        m_discountAllowed = addLedger(a, "Discount Allowed", 5);
        m_depreciation = addLedger(a, "Depreciation", 5);
        for (const char *n : {"Freight Inward", "Loading & Unloading", "Wages"}) {
            m_expenses.push_back(addLedger(a, n, 13));
        }
        m_discountReceived = addLedger(a, "Discount Received", 8);
        m_incomes = {addLedger(a, "Interest Received", 8), addLedger(a, "Commission Received", 8)};
        m_capital = addLedger(a, "Proprietor's Capital", 1, Currency::fromUnits(2500000), 2);
        m_drawings = addLedger(a, "Drawings", 31);
        m_fixedAssets = {addLedger(a, "Furniture & Fixtures", 4, Currency::fromUnits(240000)),
                         addLedger(a, "Computers", 4, Currency::fromUnits(180000)),
                         addLedger(a, "Vehicles", 4, Currency::fromUnits(650000))};
        addLedger(a, "Vehicle Loan - HDFC Bank", 20, Currency::fromUnits(420000), 2);
        addLedger(a, "Loan from Relatives", 21, Currency::fromUnits(300000), 2);
        m_salaryPayable = addLedger(a, "Salary Payable", 28, Currency(), 2);
        m_payables = {m_salaryPayable, addLedger(a, "Rent Payable", 28, Currency(), 2),
                      addLedger(a, "Audit Fees Payable", 28, Currency(), 2)};
        addLedger(a, "Rent Deposit", 24, Currency::fromUnits(100000));
        m_staffAdvance = addLedger(a, "Staff Advance", 30);
        for (const char *n : {"Shree Ram Roadlines", "Jai Bharat Transport Co.", "Deccan Cargo Movers",
                              "Mahalaxmi Roadways", "Sai Krupa Logistics", "Western India Carriers",
                              "Konkan Freight Services", "National Goods Carriers", "Speedway Logistics",
                              "Sahyadri Roadlines", "Navkar Transport", "Om Sai Transport"}) {
            m_transporters.push_back(addLedger(a, n, 29, Currency(), 2));
        }
        for (const char *n : {"Sahaj Consumer Finance Ltd", "Dhanlaxmi Auto Finance", "Udaan Capital Ltd"}) {
            m_financers.push_back(addLedger(a, n, 32));
        }
    }

    void writeParties()
    {
        auto ins = accountInsert();
        Insert &a = *ins;
        const int nCustomers = std::max(1, std::min(m_opt.parties - 1, m_opt.parties * 7 / 10));
        std::vector<char> isCustomer(static_cast<size_t>(m_opt.parties), 0);
        for (int i = 0; i < nCustomers; ++i) { isCustomer[size_t(i)] = 1; }
        m_rng.shuffle(isCustomer);

        const auto &states = stateTowns();
        int otherWeight = 0;
        for (const auto &s : states) { otherWeight += s.weight; }

        for (int i = 0; i < m_opt.parties; ++i) {
            const bool customer = isCustomer[size_t(i)];
            // State and town.
            const StateTowns *st = &states.front();
            if (!m_rng.chance(620)) {
                int w = int(m_rng.below(quint64(otherWeight)));
                for (const auto &s : states) {
                    if (w < s.weight) { st = &s; break; }
                    w -= s.weight;
                }
            }
            const Town &town = m_rng.pick(st->towns);

            // Name: unique among all accounts.
            QString name;
            const char *suffix = "";
            for (int attempt = 0; name.isEmpty(); ++attempt) {
                suffix = pickText(kNameSuffixes);
                QString n = QString::fromUtf8(pickText(kNamePrefixes)) + QLatin1Char(' ')
                          + QString::fromUtf8(pickText(kNameCores));
                if (*suffix) { n += QLatin1Char(' ') + QString::fromUtf8(suffix); }
                if (attempt >= 3) { n += QStringLiteral(" - ") + QString::fromUtf8(town.name); }
                if (attempt >= 6) { n += QLatin1Char(' ') + QString::number(attempt - 5); }
                if (claimName(n)) { name = n; }
            }

            const bool registered = m_rng.chance(customer ? 550 : 900);
            int regType = 0;
            if (registered) {
                const int r = int(m_rng.below(1000));
                regType = r < 20 ? 3 : (r < 30 ? 4 : 2);
            } else {
                const int r = int(m_rng.below(1000));
                regType = r < 600 ? 1 : (r < 850 ? 5 : 0);
            }
            const QChar entity = QLatin1Char(!qstrcmp(suffix, "Pvt Ltd") ? 'C'
                                             : (*suffix ? 'F' : 'P'));
            const QString panNo = pan(entity, name.at(0).toUpper());
            const QString gst = registered ? gstin(st->stateId, panNo) : QString();
            const bool ecom = registered && customer && m_rng.chance(20);

            const QString addr1 = QStringLiteral("%1 No. %2, %3")
                                      .arg(m_rng.chance(500) ? QStringLiteral("Shop") : QStringLiteral("Plot"))
                                      .arg(m_rng.range(1, 250))
                                      .arg(QString::fromUtf8(pickText(kStreets)));
            const QString addr2 = m_rng.chance(600) ? QStringLiteral("Near %1").arg(QString::fromUtf8(pickText(kStreets)))
                                                    : QString();
            const QString addr3 = QString::fromUtf8(town.name) + QStringLiteral(" - ")
                                + QString::number(town.pinPrefix * 1000 + int(m_rng.range(1, 99)));
            QString email;
            if (m_rng.chance(500)) {
                QString local = name.toLower();
                static const QRegularExpression notLetter(QStringLiteral("[^a-z]"));
                local.remove(notLetter);
                email = local.left(20) + (m_rng.chance(500) ? QStringLiteral("@gmail.com") : QStringLiteral("@yahoo.co.in"));
            }
            const QString phone = m_rng.chance(250) ? QString::fromUtf8(st->std) + QLatin1Char('-') + digits(7) : QString();
            Currency opening;
            if (m_rng.chance(300)) { opening = amountBetween(1000, 500000, 300); }
            const int transporter = (customer && m_rng.chance(150)) ? m_rng.pick(m_transporters) : 0;

            const int id = m_nextAccount++;
            const int group = customer ? 27 : 26;
            a.i(id).i(group).t(name).i(customer ? 1 : 2).t(addr1).t(addr2).t(addr3).i(group)
                .t(town.name).i(1).i(1).t(beforeStart(int(m_rng.range(1, 60)), int(m_rng.range(10 * 3600, 18 * 3600))))
                .t(email).t("").t(gst).i(0).i(ecom ? -1 : 0).i(0).t(m_rng.chance(800) ? mobile() : QString())
                .m(opening).t(registered || m_rng.chance(400) ? panNo : QString()).t("").t(phone).i(0)
                .i(regType).i(st->stateId).i(transporter);
            a.run();
            m_groupOf.resize(size_t(id + 1), 0);
            m_groupOf[size_t(id)] = group;
            m_nameOf.resize(size_t(id + 1));
            m_nameOf[size_t(id)] = name;
            Party p{id, customer, st->stateId, regType, ecom, gst.toUtf8()};
            (customer ? m_customers : m_suppliers).push_back(p);
        }
        // Regular parties are spread over the ids, not bunched at the start.
        m_rng.shuffle(m_customers);
        m_rng.shuffle(m_suppliers);
    }

    void writeProducts()
    {
        Insert ins(m_db, "Products", {
            "ProductID", "AltUnitID", "CessRate", "CreatedByID", "CreatedOn", "Description",
            "GSTGroupID", "HSNCode", "IsDisabled", "IsNoGST", "IsService", "MRP", "OpeningStock",
            "OpeningValue", "PrintName", "ProdCatID", "ProdGroupID", "ProductCode", "ProductName",
            "ProdUnitID", "PurRate", "UnitRelation"});

        // The shipped service heads take part in invoices too.
        for (int id = 1; id <= 3; ++id) {
            Product p{};
            p.id = id;
            p.service = true;
            p.unit = p.altUnit = 1;
            p.relation = Currency(1);
            p.gstGroup = 7;
            p.hsn = scalar(m_db, "SELECT HSNCode FROM Products WHERE ProductID = " + QByteArray::number(id));
            p.taxableLo = 100;
            p.taxableHi = 5000;
            m_services.push_back(p);
        }

        const int nServices = m_opt.products >= 20 ? m_opt.products / 20 : (m_opt.products > 1 ? 1 : 0);
        std::vector<char> isService(static_cast<size_t>(m_opt.products), 0);
        for (int i = 0; i < nServices; ++i) { isService[size_t(i)] = 1; }
        m_rng.shuffle(isService);

        QSet<QString> productNames = {QStringLiteral("freight charges"),
                                      QStringLiteral("packing & forwarding charges"),
                                      QStringLiteral("insurance charges")};
        auto unique = [&productNames](const QString &n) {
            const QString key = n.toLower();
            if (productNames.contains(key)) { return false; }
            productNames.insert(key);
            return true;
        };

        const auto &kinds = goodsKinds();
        const auto &services = serviceKinds();
        for (int i = 0; i < m_opt.products; ++i) {
            const int id = 4 + i;
            Product p{};
            p.id = id;
            QString name;
            int prodGroup = 0, prodCat = 0;
            QString description;
            if (isService[size_t(i)]) {
                const ServiceKind &k = m_rng.pick(services);
                for (int attempt = 0; name.isEmpty(); ++attempt) {
                    QString n = QString::fromUtf8(k.name) + QStringLiteral(" - ")
                              + QString::fromUtf8(pickText(kServiceQualifiers));
                    if (attempt >= 4) { n += QLatin1Char(' ') + QString::number(attempt - 3); }
                    if (unique(n)) { name = n; }
                }
                p.service = true;
                p.unit = p.altUnit = 1;
                p.relation = Currency(1);
                p.gstGroup = k.gstGroup;
                p.hsn = k.sac;
                p.taxableLo = k.taxableLo;
                p.taxableHi = k.taxableHi;
                if (m_rng.chance(300)) { description = QStringLiteral("As per work order"); }
            } else {
                const GoodsKind &k = kinds[size_t(m_rng.below(kinds.size()))];
                const QStringList variants = QString::fromUtf8(k.variants).split(QLatin1Char('|'));
                for (int attempt = 0; name.isEmpty(); ++attempt) {
                    QString n = QString::fromUtf8(pickText(kBrands)) + QLatin1Char(' ')
                              + QString::fromUtf8(k.name) + QLatin1Char(' ')
                              + variants.at(int(m_rng.below(quint64(variants.size()))));
                    if (attempt >= 4) { n += QStringLiteral(" No. ") + QString::number(attempt - 3); }
                    if (unique(n)) { name = n; }
                }
                p.service = false;
                p.unit = k.unit;
                p.relation = Currency::fromText(QString::fromLatin1(k.relation));
                // Kinds with a second unit: most products keep it, some are sold in one unit.
                p.altUnit = (k.altUnit != k.unit && m_rng.chance(750)) ? k.altUnit : k.unit;
                if (p.altUnit == p.unit) { p.relation = Currency(1); }
                p.gstGroup = k.gstGroup;
                p.cessRate = Currency(k.cessRate);
                p.hsn = k.hsn;
                const qint64 price = m_rng.range(k.priceLo * 100, k.priceHi * 100);   // paise
                p.mrp = Currency::fromRaw(m_rng.chance(600) ? price / 100 * 10000 : price * 100);
                p.purRate = (p.mrp * Currency::fromRaw(m_rng.range(7000, 8800))).roundHalfEven(2);
                p.maxQty = k.maxQty;
                p.decimalQty = k.decimalQty;
                prodGroup = k.prodGroup;
                prodCat = int(m_rng.range(0, 5));
                if (*k.description && m_rng.chance(400)) { description = QString::fromUtf8(k.description); }
            }
            const Currency opening = p.service ? Currency()
                                               : Currency::fromUnits(m_rng.chance(600) ? m_rng.range(0, p.maxQty) : 0);
            p.openingStock = opening;
            const QByteArray code = "P" + QByteArray::number(id);
            p.description = description.left(100).toUtf8();
            const bool noGst = p.gstGroup == 0;
            ins.i(id).i(p.altUnit).m(p.cessRate).i(1)
                .t(beforeStart(int(m_rng.range(1, 60)), int(m_rng.range(10 * 3600, 18 * 3600))))
                .t(description).i(p.gstGroup).t(noGst ? QByteArray() : p.hsn)
                .i(0).i(noGst ? -1 : 0).i(p.service ? -1 : 0).m(p.mrp).m(opening).m(Currency()).t(name)
                .i(prodCat).i(prodGroup).t(code).t(name).i(p.unit).m(p.purRate).m(p.relation);
            ins.run();
            if (noGst) { p.hsn.clear(); }
            (p.service ? m_services : m_goods).push_back(p);
        }
        if (m_goods.empty()) { throw Failure{QStringLiteral("no goods among the products")}; }
        m_rng.shuffle(m_goods);
        m_rng.shuffle(m_services);
    }

    // ---- the schedule of documents ----

    void schedule()
    {
        // Busier towards the end, quiet on Sundays, a rush in March.
        std::vector<double> cumulative(static_cast<size_t>(m_days));
        double total = 0;
        for (int d = 0; d < m_days; ++d) {
            const QDate date = m_first.addDays(d);
            double w = 0.7 + 0.6 * double(d) / double(std::max(1, m_days - 1));
            if (date.dayOfWeek() == 7) { w *= 0.2; }
            if (date.month() == 3) { w *= 1.25; }
            total += w;
            cumulative[size_t(d)] = total;
        }
        auto day = [&]() {
            const double u = m_rng.unit() * total;
            const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), u);
            return int(std::min<ptrdiff_t>(it - cumulative.begin(), m_days - 1));
        };
        auto second = [&]() { return int(m_rng.range(9 * 3600, 21 * 3600 - 1)); };

        m_docs.reserve(size_t(m_opt.invoices) + size_t(m_opt.invoices) * 4);
        for (int i = 0; i < m_opt.invoices; ++i) {
            const int r = int(m_rng.below(1000));
            const quint8 type = r < 780 ? 7 : (r < 930 ? 6 : (r < 980 ? 9 : 8));
            m_docs.push_back(Doc{day(), second(), type, 2, 0, m_rng.chance(30)});
        }
        const qint64 target = m_opt.ledgerLines > 0 ? m_opt.ledgerLines : qint64(m_opt.invoices) * 10;
        qint64 lines = qint64(m_opt.invoices) * 2;
        while (lines < target) {
            const int r = int(m_rng.below(1000));
            Doc d{day(), second(), 0, 2, 0, m_rng.chance(10)};
            if (r < 380) {
                d.kind = 3;
                d.lines = m_rng.chance(100) ? 3 : 2;
            } else if (r < 680) {
                d.kind = 2;
                d.lines = m_rng.chance(150) ? 3 : 2;
            } else if (r < 730) {
                d.kind = 10;
            } else {
                d.kind = 1;
                d.variant = quint8(m_rng.below(6));
                switch (d.variant & ~kWithTax) {
                case 0:                                                                       // expenses booked
                    d.lines = quint8(m_rng.range(1, 3) + 1);
                    if (m_rng.chance(500)) { d.lines += 2; d.variant |= kWithTax; }
                    break;
                case 1: d.lines = 7; break;                                                   // GST set-off
                case 2: d.lines = 3; break;                                                   // salary
                case 3: d.lines = 2; break;                                                   // party adjustment
                case 4: d.lines = 4; break;                                                   // depreciation
                default: d.lines = 2; break;                                                  // discount
                }
            }
            lines += d.lines;
            m_docs.push_back(d);
        }
        std::stable_sort(m_docs.begin(), m_docs.end(), [](const Doc &a, const Doc &b) {
            return a.day != b.day ? a.day < b.day : a.second < b.second;
        });
    }

    // ---- documents ----

    using Row = std::pair<int, Currency>;
    // Every account's opening balance, debit positive.
    std::vector<Row> openingBalances()
    {
        std::vector<Row> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT AccountID, AccountStatusID, OpeningBalance FROM Accounts", -1, &st, nullptr) != SQLITE_OK) {
            throw Failure{dbError(m_db)};
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const Currency ob = Currency::fromDouble(sqlite3_column_double(st, 2));
            out.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1) == 1 ? ob : -ob);
        }
        sqlite3_finalize(st);
        return out;
    }

    // A party that owes us (customers) or that we owe (suppliers), when one turns up in a
    // dozen tries; else the last one tried.
    const Party &pickWithDue(bool customer)
    {
        const Party *p = nullptr;
        for (int i = 0; i < 12; ++i) {
            p = customer ? &pickCustomer() : &pickSupplier();
            if (due(*p) > Currency(100)) { break; }
        }
        return *p;
    }
    Currency due(const Party &p) const
    {
        const Currency b = m_balance[size_t(p.id)];
        return p.customer ? b : -b;
    }
    // What is paid against a due: a part of it, or all; an advance when nothing is due.
    Currency settle(Currency owed)
    {
        if (owed <= Currency(100)) { return amountBetween(500, 5000, 100); }
        const qint64 percent = m_rng.chance(350) ? 100 : m_rng.range(20, 90);
        Currency a = owed.percent(Currency(int(percent)), 2);
        if (percent < 100 && m_rng.chance(700)) { a = a.roundHalfEven(0); }
        return std::max(Currency(1), a);
    }

    const Party &pickCustomer() { return m_customers[size_t(m_rng.skewed(int(m_customers.size()), 3.0))]; }
    const Party &pickSupplier()
    {
        if (m_suppliers.empty()) { return pickCustomer(); }
        return m_suppliers[size_t(m_rng.skewed(int(m_suppliers.size()), 2.5))];
    }
    int pickBank() { return m_rng.chance(850) ? m_banks[size_t(m_rng.skewed(3, 1.5))] : m_banks[3]; }
    bool isBank(int account) const
    {
        const int g = account < int(m_groupOf.size()) ? m_groupOf[size_t(account)] : 0;
        return g == 16 || g == 17;
    }

    // The next number of a voucher type in the financial year of the day. A cancelled
    // document keeps its number, and the next one of its series is given the same number.
    int number(int type, int day, bool cancelled)
    {
        const QDate d = m_first.addDays(day);
        const int fyStart = d.month() >= 4 ? d.year() : d.year() - 1;
        int &last = m_lastNo[type * 10000 + fyStart];
        const int n = last + 1;
        if (!cancelled) { last = n; }
        return n;
    }
    static QByteArray numberText(int type, int n, char separator)
    {
        return ThisApp::GetVoucherTypeAbbr(type).toUtf8() + separator
             + QByteArray::number(n).rightJustified(4, '0');
    }

    // A goods line; a purchase also brings in what the product's stock is short of.
    Line goodsLine(int type, const Product &p)
    {
        Line l{};
        l.p = &p;
        l.service = false;
        l.masterUnit = p.unit;
        l.altUnit = p.altUnit;
        l.relation = p.relation.isZero() ? Currency(1) : p.relation;
        const bool inAlt = p.altUnit != p.unit && m_rng.chance(350);
        l.selUnit = inAlt ? p.altUnit : p.unit;

        // Quantity in the selected unit: purchases in bulk (more to restock), returns a few.
        const Currency shortOf = -m_stock[size_t(p.id)];
        const qint64 scale = type == 6 ? (shortOf > Currency() ? 4 : 2) : 1;
        qint64 top = std::max<qint64>(1, p.maxQty / (type == 8 || type == 9 ? 20 : 4));
        if (inAlt) { top = std::max<qint64>(1, Currency::mulDiv(Currency::fromUnits(top), Currency(1), l.relation, 0).wholeUnits()); }
        if (p.decimalQty && !inAlt) {
            const qint64 hundredths = 50 + m_rng.skewed(int(std::min<qint64>(top * 100, 1000000)), 2.0);
            l.qty = Currency::fromRaw(hundredths * 100 * scale);
        } else {
            l.qty = Currency::fromUnits((1 + m_rng.skewed(int(top), 2.0)) * scale);
        }
        if (type == 6 && shortOf > Currency()) {
            const Currency more = inAlt ? Currency::mulDiv(shortOf, Currency(1), l.relation, 0) : shortOf;
            l.qty += Currency::fromUnits(more.roundHalfAwayFromZero(0).wholeUnits() + 1);
        }
        if (l.relation == Currency(1) && p.altUnit == p.unit) {
            l.mqty = l.aqty = l.qty;
        } else if (inAlt) {
            l.mqty = l.qty * l.relation;
            l.aqty = l.qty;
        } else {
            l.mqty = l.qty;
            l.aqty = Currency::mulDiv(l.qty, Currency(1), l.relation, 2);
        }

        // Rate: the product's, in the selected unit; now and then a negotiated one.
        Currency rate = (type == 7 || type == 9) ? p.mrp : p.purRate;
        if (inAlt) { rate = (rate * l.relation).roundHalfEven(2); }
        if (m_rng.chance(100)) { rate = (rate * Currency::fromRaw(m_rng.range(9000, 10500))).roundHalfEven(2); }
        l.rate = rate;
        static const int discounts[] = {0, 0, 0, 0, 0, 0, 0, 200, 250, 500, 500, 750, 1000, 1250, 1500};
        l.discRate = Currency::fromRaw(qint64(discounts[m_rng.below(std::size(discounts))]) * 100);
        l.sgstRate = m_sgst[p.gstGroup];
        l.cgstRate = m_cgst[p.gstGroup];
        l.cessRate = p.cessRate;

        const Currency gross = (l.qty * l.rate).roundHalfEven(2);
        l.discount = pct(gross, l.discRate);
        l.taxable = gross - l.discount;
        l.cgst = pct(l.taxable, l.cgstRate);
        l.sgst = pct(l.taxable, l.sgstRate);
        l.cess = pct(l.taxable, l.cessRate);
        l.amount = l.taxable + l.cgst + l.sgst + l.cess;
        // The quotient of two values with at most four decimals is never within a double's
        // error of a half cent unless it is one, so the exact quotient rounds as the
        // floating-point one does.
        l.netRate = Currency::mulDiv(l.amount, Currency(1), l.qty, 2);
        return l;
    }

    Line serviceLine(const Product &p)
    {
        Line l{};
        l.p = &p;
        l.service = true;
        l.qty = l.mqty = l.aqty = Currency(1);
        l.relation = Currency(1);
        l.taxable = amountBetween(p.taxableLo, p.taxableHi, 200);
        l.rate = l.taxable;
        l.sgstRate = m_sgst[p.gstGroup];
        l.cgstRate = m_cgst[p.gstGroup];
        l.cessRate = p.cessRate;
        if (l.taxable > Currency() && l.sgstRate > Currency() && l.cgstRate > Currency()) {
            l.sgst = pct(l.taxable, l.sgstRate);
            l.cgst = pct(l.taxable, l.cgstRate);
            l.cess = pct(l.taxable, l.cessRate);
            l.amount = l.taxable + l.cgst + l.sgst + l.cess;
        }
        l.netRate = l.amount;
        return l;
    }

    void writeDocuments(Summary &s)
    {
        m_vouchers = std::make_unique<Insert>(m_db, "Vouchers", std::initializer_list<const char *>{
            "VoucherID", "AccountID", "BiltyDate", "BiltyNo", "CancelStatus", "CashPartyAdd",
            "CashPartyEmail", "CashPartyMobile", "CashPartyName", "ChallanDate", "ChallanNo",
            "CompanyID", "ConsigneeID", "CreatedByID", "CreatedOn", "CreditDays", "Discount",
            "ExportStatusID", "FinalisedStatusID", "FinThrAccID", "FinYear", "GodownID", "InvAccID",
            "InvCalTypeID", "InvCatID", "IsECommerce", "isFinance", "IsInterstate", "LastAlteredByID",
            "LastAlteredOn", "NetAmount", "NPRemarks", "Party_GSTNo", "Party_RegTypeID",
            "Party_StateID", "PayModeID", "PInvDate", "PInvNo", "Pkg", "Remarks", "ReviewCalculation",
            "Roundup", "Total_Cess", "Total_CGST", "Total_IGST", "Total_SGST", "Total_Tax",
            "Total_Taxable", "TotalAmount", "TransID_FinRcpt", "TransporterID", "Vehicleno",
            "VoucherDate", "VoucherNo", "VoucherNoString", "VoucherTypeID", "WayBillRefDate",
            "WayBillRefNo"});
        m_details = std::make_unique<Insert>(m_db, "VoucherDetails", std::initializer_list<const char *>{
            "AltUnitID", "Amount", "Cess", "CessRate", "CGST", "CGSTRate", "Description", "HSNCode",
            "IGST", "IGSTRate", "IsInterstate", "IsService", "MasterUnitID", "MRP_AltUnit",
            "MRP_MasterUnit", "MRP_Selected", "NetRate_AltUnit", "NetRate_MasterUnit",
            "NetRate_Selected", "ProdDiscount", "ProdDiscRate", "ProductID", "Qty_AltUnit",
            "Qty_MasterUnit", "Qty_Selected", "SelectedUnitID", "SGST", "SGSTRate", "TaxableAmount",
            "UnitRelation", "VoucherID"});
        m_trans = std::make_unique<Insert>(m_db, "Trans", std::initializer_list<const char *>{
            "TransID", "Amount", "CancelStatus", "CompanyID", "CreatedByID", "CreatedOn",
            "EffectiveDate", "FinYear", "FirstTrans_AccountID", "InvCalTypeID", "IsHold", "IsLocked",
            "IsMulti", "LastAlteredByID", "LastAlteredOn", "Narration", "Ref1ID", "Ref2ID", "Ref3ID",
            "TallyStatusID1", "TallyStatusID2", "VoucherDate", "VoucherID", "VoucherNo",
            "VoucherNoString", "VoucherTypeID"});
        m_postings = std::make_unique<Insert>(m_db, "TransDetails", std::initializer_list<const char *>{
            "AccountID", "AmtAdjusted", "BankName", "ChqDate", "ChqNo", "CompanyID", "CreditAmount",
            "DebitAmount", "DrCrID", "HideTransaction", "ReconcByID", "ReconcDate", "Remarks",
            "RevAccID", "TDSPerc", "TransID", "VoucherID", "VoucherTypeID"});
        m_logs = std::make_unique<Insert>(m_db, "EDLogs", std::initializer_list<const char *>{
            "EDLogID", "VoucherTypeID", "VoucherID", "EDLogTypeID", "Reason", "UserID", "EntryDateTime"});

        m_accountLines.assign(size_t(m_nextAccount), 0);
        m_balance.assign(size_t(m_nextAccount), Currency());
        m_stock.assign(size_t(m_opt.products) + 4, Currency());
        for (const Product &p : m_goods) { m_stock[size_t(p.id)] = p.openingStock; }
        for (const Row &r : openingBalances()) { m_balance[size_t(r.first)] = r.second; }
        for (const Doc &d : m_docs) {
            m_cancelled = d.cancelled;
            if (d.kind >= 6 && d.kind <= 9) {
                writeInvoice(d, s);
            } else {
                writeVoucher(d, s);
            }
        }
        m_vouchers.reset();
        m_details.reset();
        m_trans.reset();
        m_postings.reset();
        m_logs.reset();

        for (const auto *list : {&m_customers, &m_suppliers}) {
            for (const Party &p : *list) {
                if (m_accountLines[size_t(p.id)] > s.busiestPartyLines) {
                    s.busiestPartyLines = m_accountLines[size_t(p.id)];
                    s.busiestPartyID = p.id;
                }
            }
        }
        s.firstDate = m_first;
        s.lastDate = m_last;
    }

    void writeTrans(int transId, Currency amount, bool cancelled, const QByteArray &createdOn,
                    const QByteArray &effective, int day, int firstAccount, bool multi,
                    const QByteArray &narration, int voucherId, int no, const QByteArray &noText, int type)
    {
        m_trans->i(transId).m(amount).i(cancelled ? -1 : 0).i(1).i(1).t(createdOn).t(effective)
            .t(m_finYear[size_t(day)]).i(firstAccount).i(0).i(0).i(0).i(multi ? -1 : 0).i(-1)
            .t(m_noDate).t(narration).i(0).i(0).i(0).i(0).i(0).t(m_dayText[size_t(day)])
            .i(voucherId).i(no).t(noText).i(type);
        m_trans->run();
    }

    void writePosting(const Posting &p, int transId, int voucherId, int type, const QByteArray &reconcDate)
    {
        m_postings->i(p.account).m(Currency()).t(p.bankName).t(p.chqDate).t(p.chqNo).i(1)
            .m(p.side == 2 ? p.amount : Currency()).m(p.side == 1 ? p.amount : Currency()).i(p.side)
            .i(0).i(0).t(reconcDate).t(p.remarks).i(p.revAccount).m(Currency()).i(transId)
            .i(voucherId).i(type);
        m_postings->run();
        ++m_accountLines[size_t(p.account)];
        ++m_ledgerLines;
        if (!m_cancelled) { m_balance[size_t(p.account)] += p.side == 1 ? p.amount : -p.amount; }
    }

    void writeInvoice(const Doc &d, Summary &s)
    {
        const int type = d.kind;
        const bool sale = type == 7 || type == 9;
        const int cashPermille = type == 7 ? 300 : (type == 6 ? 80 : (type == 9 ? 100 : 30));
        const bool cash = m_rng.chance(cashPermille);
        const Party *party = nullptr;
        int account;
        if (cash) {
            account = m_rng.chance(900) ? 1 : m_pettyCash;
        } else {
            party = sale ? &pickCustomer() : &pickSupplier();
            account = party->id;
        }

        // Lines: goods first, then services, as the two grids are saved.
        static const int lineWeights[] = {250, 200, 150, 120, 100, 80, 60, 40};
        int r = int(m_rng.below(1000)), n = 1;
        for (int w : lineWeights) {
            if (r < w) { break; }
            r -= w;
            ++n;
        }
        n = std::min(n, 8);
        std::vector<Line> lines;
        lines.reserve(size_t(n));
        int services = 0;
        for (int i = 0; i < n; ++i) {
            if (m_rng.chance(70)) { ++services; }
        }
        for (int i = 0; i < n - services; ++i) {
            // Purchases first restock what has run out, oldest shortage first.
            const Product *p = nullptr;
            while (type == 6 && !m_short.empty() && !p) {
                const Product *q = m_short.front();
                m_short.pop_front();
                if (m_stock[size_t(q->id)] < Currency()) { p = q; }
            }
            if (!p) { p = &m_goods[size_t(m_rng.skewed(int(m_goods.size()), 2.0))]; }
            lines.push_back(goodsLine(type, *p));
            if (!d.cancelled) {
                const Currency moved = lines.back().mqty;
                Currency &stock = m_stock[size_t(p->id)];
                const bool had = stock >= Currency();
                stock += (type == 6 || type == 9) ? moved : -moved;
                if (had && stock < Currency()) { m_short.push_back(p); }
            }
        }
        for (int i = 0; i < services; ++i) {
            const Product &p = m_services[size_t(m_rng.skewed(int(m_services.size()), 1.5))];
            const Line l = serviceLine(p);
            if (!l.amount.isZero()) { lines.push_back(l); }
        }

        if (lines.empty()) { lines.push_back(serviceLine(m_services.front())); }
        Currency total, taxable, cgst, sgst, cess;
        for (const Line &l : lines) {
            total += l.amount;
            if (!l.service) { taxable += l.taxable; }
            cgst += l.cgst;
            sgst += l.sgst;
            cess += l.cess;
        }
        Currency discount;
        if (m_rng.chance(80) && total > Currency(100)) {
            const qint64 top = std::max<qint64>(1, total.percent(Currency(2), 0).wholeUnits());
            discount = Currency::fromUnits(m_rng.range(1, top));
            if (m_rng.chance(200)) { discount += Currency::fromRaw(qint64(m_rng.below(100)) * 100); }
        }
        const Currency before = (total - discount).roundHalfEven(2);
        const Currency net = before.roundHalfEven(0);
        const Currency roundup = net - before;

        // Within or out of the state, the party snapshot and the category.
        int interstate = 0;
        QByteArray partyGst;
        int partyReg = 0, partyState = 0, ecom = 0;
        int category = net < Currency(50000) ? 2 : 3;
        if (cash) {
            interstate = m_rng.chance(30) ? -1 : 0;
        } else if (!party->gstNo.isEmpty()) {
            partyGst = party->gstNo;
            partyReg = party->regType;
            partyState = party->stateId;
            ecom = party->ecom ? -1 : 0;
            interstate = party->stateId == CompanyStateID ? 0 : -1;
            category = party->ecom ? (party->regType == 3 ? 8 : 9) : (party->regType == 3 ? 7 : 1);
        } else {
            interstate = (party->stateId != CompanyStateID && party->stateId > 0) ? -1 : 0;
        }
        const Currency totalTax = cgst + sgst + cess;
        if (type == 9) { category = 4; }
        if (totalTax.isZero()) { category = 5; }

        const int voucherId = m_nextVoucher++;
        const int transId = m_nextTrans++;
        const int no = number(type, d.day, d.cancelled);
        const QByteArray noText = numberText(type, no, '/');
        const QByteArray created = dateTime(d.day, d.second);
        const QByteArray &date = m_dayText[size_t(d.day)];
        const bool goods = std::any_of(lines.begin(), lines.end(), [](const Line &l) { return !l.service; });

        // Header extras, as a clerk fills them in.
        QString cashName, cashMobile, cashAdd, cashEmail;
        if (cash) {
            cashName = QString::fromUtf8(pickText(kFirstNames)) + QLatin1Char(' ') + QString::fromUtf8(pickText(kLastNames));
            if (m_rng.chance(600)) { cashMobile = mobile(); }
            if (m_rng.chance(300)) { cashAdd = QString::fromUtf8(pickText(kStreets)) + QStringLiteral(", Pune"); }
            if (m_rng.chance(100)) { cashEmail = cashName.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@gmail.com"); }
        }
        const int transporter = (!cash && goods && m_rng.chance(250)) ? m_rng.pick(m_transporters) : -1;
        const QString biltyNo = transporter > 0 && m_rng.chance(700) ? QStringLiteral("LR") + digits(5) : QString();
        const int pkg = transporter > 0 ? int(m_rng.range(1, 20)) : 0;
        const QString vehicle = goods && m_rng.chance(250)
                                    ? QStringLiteral("MH%1%2%3").arg(m_rng.range(1, 50), 2, 10, QLatin1Char('0'))
                                          .arg(letters(2)).arg(digits(4))
                                    : QString();
        const QString challan = goods && m_rng.chance(200) ? QStringLiteral("DC/") + QString::number(m_rng.range(1, 9999)) : QString();
        const QString wayBill = goods && net >= Currency(50000) && m_rng.chance(800) ? digits(12) : QString();
        const QString phrase = m_rng.chance(150) ? QString::fromUtf8(pickText(kInvoiceRemarks)) : QString();
        static const int creditDays[] = {0, 7, 15, 30, 30, 45, 60};
        const int days = cash ? 0 : creditDays[m_rng.below(std::size(creditDays))];
        const int consignee = (!cash && type == 7 && m_rng.chance(30)) ? pickCustomer().id : 0;
        const bool financed = !cash && type == 7 && net > Currency(20000) && m_rng.chance(20);
        const int financer = financed ? m_rng.pick(m_financers) : -1;
        QString pInvNo;
        QByteArray pInvDate = m_noDate;
        if (type == 6) {
            pInvNo = m_rng.chance(500) ? QString::number(m_rng.range(1, 9999))
                                       : QStringLiteral("INV/%1/%2").arg(QString::fromUtf8(m_finYear[size_t(d.day)]))
                                             .arg(m_rng.range(1, 3000), 4, 10, QLatin1Char('0'));
            pInvDate = dateOf(d.day - int(m_rng.range(0, 7)));
        }
        const int invAccount = type == 6 ? 3 : (type == 7 ? 2 : (type == 8 ? 5 : 4));
        const QString remark = invoiceRemark(type, noText, cash ? cashName : nameOf(account), phrase, pInvNo, d.day,
                                             int(lines.size()));

        Insert &v = *m_vouchers;
        v.i(voucherId).i(account).t(date).t(biltyNo).i(d.cancelled ? -1 : 0).t(cashAdd).t(cashEmail)
            .t(cashMobile).t(cashName).t(date).t(challan).i(1).i(consignee).i(1).t(created).i(days)
            .m(discount).i(0).i(0).i(financer).t(m_finYear[size_t(d.day)]).i(0).i(invAccount).i(0)
            .i(category).i(ecom).i(financed ? -1 : 0).i(interstate).i(-1).t(m_noDate).m(net).t("")
            .t(partyGst).i(partyReg).i(partyState).i(cash ? 1 : 2).t(pInvDate).t(pInvNo).i(pkg)
            .t(remark).i(0).m(roundup).m(cess).m(interstate ? Currency() : cgst)
            .m(interstate ? cgst + sgst : Currency()).m(interstate ? Currency() : sgst).m(totalTax)
            .m(taxable).m(total).i(0).i(transporter).t(vehicle).t(date).i(no).t(noText).i(type)
            .t(date).t(wayBill);
        v.run();

        for (const Line &l : lines) {
            const Product &p = *l.p;
            Insert &x = *m_details;
            if (l.service) {
                x.i(0).m(l.amount).m(l.cess).m(l.cessRate).m(l.cgst).m(l.cgstRate).t(p.description)
                    .t(p.hsn.left(20)).m(l.sgst + l.cgst).m(l.sgstRate + l.cgstRate).i(0).i(-1).i(0)
                    .m(l.taxable).m(l.taxable).m(l.taxable).m(l.amount).m(l.amount).m(l.amount)
                    .m(Currency()).m(Currency()).i(p.id).m(Currency(1)).m(Currency(1)).m(Currency(1)).i(0)
                    .m(l.sgst).m(l.sgstRate).m(l.taxable).m(Currency(1)).i(voucherId);
            } else {
                x.i(l.altUnit).m(l.amount).m(l.cess).m(l.cessRate).m(l.cgst).m(l.cgstRate).t(p.description)
                    .t(p.hsn.left(20)).m(l.sgst + l.cgst).m(l.sgstRate + l.cgstRate).i(0).i(0).i(l.masterUnit)
                    .m(Currency()).m(Currency()).m(l.rate).m(Currency()).m(Currency()).m(l.netRate)
                    .m(l.discount).m(l.discRate).i(p.id).m(l.aqty).m(l.mqty).m(l.qty).i(l.selUnit)
                    .m(l.sgst).m(l.sgstRate).m(l.taxable).m(l.relation).i(voucherId);
            }
            x.run();
        }

        const QByteArray narration = remark.toUtf8();
        writeTrans(transId, net, d.cancelled, created, date, d.day, cash ? 0 : account, false, narration,
                   voucherId, no, noText, type);
        // Sales and purchase returns debit the party; purchases and sales returns credit it.
        const bool partyDebited = type == 7 || type == 8;
        const int debit = partyDebited ? account : invAccount;
        const int credit = partyDebited ? invAccount : account;
        writePosting(Posting{debit, 1, net, credit, {}, {}, m_noDate, narration}, transId, voucherId, type, m_noDate);
        writePosting(Posting{credit, 2, net, debit, {}, {}, m_noDate, narration}, transId, voucherId, type, m_noDate);

        switch (type) {
        case 6: ++s.purchaseInvoices; break;
        case 7: ++s.salesInvoices; break;
        case 8: ++s.purchaseReturns; break;
        default: ++s.salesReturns; break;
        }
        if (cash) { ++s.cashInvoices; }
        if (interstate) { ++s.interstateInvoices; }
        if (d.cancelled) { ++s.cancelledInvoices; }
    }

    // A row of the single-voucher window: its cheque strip shows for bank accounts.
    Posting voucherRow(int account, int side, Currency amount, int rev, int day)
    {
        Posting p{account, side, amount, rev, {}, {}, m_dayText[size_t(day)], {}};
        if (isBank(account)) {
            if (m_rng.chance(900)) { p.chqNo = digits(6).toUtf8(); }
            p.chqDate = dateOf(day - int(m_rng.range(0, 5)));
            if (m_rng.chance(700)) { p.bankName = pickText(kBanks); }
        }
        return p;
    }

    // Splits total into n parts of at least one rupee each (n <= total in rupees).
    std::vector<Currency> split(Currency total, int n)
    {
        std::vector<Currency> parts;
        Currency left = total;
        for (int i = 0; i < n - 1; ++i) {
            const qint64 room = (left - Currency(n - 1 - i)).wholeUnits();
            Currency part = Currency::fromUnits(std::max<qint64>(1, m_rng.range(1, std::max<qint64>(1, room * 2 / (n - i)))));
            if (part > left - Currency(n - 1 - i)) { part = Currency(1); }
            parts.push_back(part);
            left -= part;
        }
        parts.push_back(left);
        return parts;
    }

    void writeVoucher(const Doc &d, Summary &s)
    {
        const int type = d.kind;
        const int transId = m_nextTrans++;
        const int no = number(type, d.day, d.cancelled);
        const QByteArray noText = numberText(type, no, '-');
        const QByteArray created = dateTime(d.day, d.second);
        std::vector<Posting> rows;
        QString narration;

        if (type == 1) {
            writeJournal(d, transId, no, noText, created);
            ++s.journals;
            if (d.cancelled) { ++s.cancelledVouchers; }
            return;
        }

        Currency amount2, amount3;
        int a1 = 0, a2 = 0, a3 = 0;
        int side1 = 1, side2 = 2;   // payment and contra: row 1 debit; receipt: row 1 credit
        if (type == 3) {
            const int who = int(m_rng.below(1000));
            Currency total;
            const Party *customer = who < 900 ? &pickWithDue(true) : nullptr;
            if (customer && (due(*customer) > Currency(100) || m_rng.chance(300))) {
                a1 = customer->id;
                total = settle(due(*customer));
            } else {
                a1 = who < 990 ? m_rng.pick(m_incomes) : m_capital;
                total = amountBetween(500, 200000, 150);
            }
            // Cash is taken below two lakh only.
            a2 = total < Currency(200000) && m_rng.chance(350) ? 1 : pickBank();
            if (d.lines == 3) {
                a3 = m_discountAllowed;
                amount3 = std::max(Currency(1), total.percent(Currency::fromRaw(qint64(m_rng.range(5, 20)) * 1000), 2));
                if (amount3 >= total) { amount3 = Currency(); }
            }
            amount2 = total - amount3;
            if (amount3.isZero()) { a3 = 0; }
            side1 = 2;
            side2 = 1;
            if (m_rng.chance(400)) { narration = QString::fromUtf8(pickText(kReceiptNarrations)); }
            ++s.receipts;
        } else if (type == 2) {
            const int whom = int(m_rng.below(1000));
            Currency total;
            if (whom < 600 && !m_suppliers.empty()) {
                const Party &p = pickWithDue(false);
                a1 = p.id;
                total = settle(due(p));
            } else {
                a1 = whom < 640 ? m_rng.pick(m_transporters)
                   : whom < 660 ? m_drawings
                   : whom < 675 ? m_staffAdvance
                   : whom < 700 ? m_rng.pick(m_payables)
                                : m_rng.pick(m_expenses);
                total = amountBetween(200, 100000, 150);
            }
            // Cash goes out up to ten thousand a payment; more is paid from the bank.
            a2 = total <= Currency(10000) && m_rng.chance(600) ? 1 : pickBank();
            if (d.lines == 3) {
                a3 = m_rng.chance(500) ? m_tdsPayable : m_discountReceived;
                amount3 = std::max(Currency(1), total.percent(Currency::fromRaw(qint64(m_rng.range(1, 10)) * 10000), 2));
                if (amount3 >= total) { amount3 = Currency(); }
            }
            amount2 = total - amount3;
            if (amount3.isZero()) { a3 = 0; }
            if (m_rng.chance(300)) { narration = QString::fromUtf8(pickText(kPaymentNarrations)); }
            ++s.payments;
        } else {
            // Cash beyond what the counter needs goes to the bank.
            const Currency cashInHand = m_balance[1];
            const int r = int(m_rng.below(100));
            if (r < 60 || cashInHand > Currency(200000)) {
                a1 = pickBank();
                a2 = 1;
                narration = QStringLiteral("Cash deposited");
                amount2 = cashInHand > Currency(20000)
                              ? cashInHand.percent(Currency(int(m_rng.range(60, 95))), 0).percent(Currency(1), 0)
                                    * Currency(100)
                              : Currency::fromUnits(m_rng.range(1, 20) * 1000);
            } else if (r < 80) {
                a1 = 1;
                a2 = pickBank();
                narration = QStringLiteral("Cash withdrawn");
                amount2 = Currency::fromUnits(m_rng.range(1, 50) * 1000);
            } else {
                // From the bank with the most money to the one with the least.
                a1 = a2 = m_banks[0];
                for (int b : m_banks) {
                    if (m_balance[size_t(b)] < m_balance[size_t(a1)]) { a1 = b; }
                    if (m_balance[size_t(b)] > m_balance[size_t(a2)]) { a2 = b; }
                }
                if (a1 == a2) { a1 = m_banks[1]; }
                narration = QStringLiteral("Fund transfer");
                const Currency gap = m_balance[size_t(a2)] - m_balance[size_t(a1)];
                amount2 = gap > Currency(100000) ? gap.percent(Currency(50), 0).percent(Currency(1), 0) * Currency(100)
                                                 : Currency::fromUnits(m_rng.range(1, 100) * 1000);
            }
            ++s.contras;
        }
        const Currency amount = amount2 + amount3;
        if (type == 2 && narration.isEmpty() && m_talk.chance(400)) {
            narration = QStringLiteral("Being Payment Made Amount Rs ") + amount.toPlainText()
                      + QStringLiteral(" Dated ") + QString::fromUtf8(m_slashDate[size_t(d.day)]);
        } else {
            narration = voucherNarration(type, narration, a1, a2, d.day);
        }
        const int voucherId = ++m_serial[type];
        rows.push_back(voucherRow(a1, side1, amount, a2, d.day));
        rows.push_back(voucherRow(a2, side2, amount2, a1, d.day));
        if (a3 > 0) { rows.push_back(voucherRow(a3, side2, amount3, a1, d.day)); }

        writeTrans(transId, amount, d.cancelled, created, m_dayZero, d.day, a1, false, narration.toUtf8(),
                   voucherId, no, noText, type);
        for (const Posting &p : rows) { writePosting(p, transId, voucherId, type, m_noDate); }
        m_logs->i(m_nextLog++).i(type).i(transId).i(0).t("New Voucher Created").i(1).t(created);
        m_logs->run();
        if (d.cancelled) { ++s.cancelledVouchers; }
    }

    void writeJournal(const Doc &d, int transId, int no, const QByteArray &noText, const QByteArray &created)
    {
        struct Row { int account; int side; Currency amount; };
        std::vector<Row> rows;
        QString narration;
        const QDate date = m_first.addDays(d.day);
        const QString month = QLocale::c().toString(date.addMonths(-1), QStringLiteral("MMM yyyy"));
        auto addSide = [&](const std::vector<int> &accounts, int side, Currency total) {
            const std::vector<Currency> parts = split(total, int(accounts.size()));
            for (size_t i = 0; i < accounts.size(); ++i) { rows.push_back(Row{accounts[i], side, parts[i]}); }
        };
        const bool withTax = d.variant & kWithTax;
        // Each pattern's narration names its own month, date or reference, and is short enough
        // for the journal window's one-line narration box to show whole.
        switch (d.variant & ~kWithTax) {
        case 0: {   // expenses booked against a supplier or a payable, with input tax now and then
            const int debits = d.lines - 1 - (withTax ? 2 : 0);
            std::vector<int> accounts;
            for (int i = 0; i < debits; ++i) { accounts.push_back(m_rng.pick(m_expenses)); }
            const Currency base = amountBetween(500, 150000, 300);
            addSide(accounts, 1, base);
            if (withTax) {
                const Currency half = base.percent(Currency(9), 2);
                rows.push_back(Row{m_inTax[0], 1, half});
                rows.push_back(Row{m_inTax[1], 1, half});
            }
            Currency sum;
            for (const Row &r : rows) { sum += r.amount; }
            rows.push_back(Row{m_rng.chance(700) ? pickSupplier().id : m_rng.pick(m_payables), 2, sum});
            narration = QStringLiteral("Being expenses booked as per bills up to %1, ref %2")
                            .arg(slashDate(d.day - int(m_talk.range(0, 10))), talkDigits(4));
            break;
        }
        case 1: {   // GST set-off of the month
            const Currency outC = amountBetween(5000, 400000, 900);
            const Currency outI = amountBetween(2000, 300000, 900);
            const Currency inC = std::max(Currency(1), outC.percent(Currency::fromRaw(qint64(m_rng.range(40, 90)) * 10000), 2));
            const Currency inI = std::max(Currency(1), outI.percent(Currency::fromRaw(qint64(m_rng.range(40, 90)) * 10000), 2));
            rows = {{m_outTax[0], 1, outC}, {m_outTax[1], 1, outC}, {m_outTax[2], 1, outI},
                    {m_inTax[0], 2, inC}, {m_inTax[1], 2, inC}, {m_inTax[2], 2, inI},
                    {m_gstPayable, 2, (outC - inC) * Currency(2) + (outI - inI)}};
            narration = QStringLiteral("GST liability set off for ") + month + QStringLiteral(", CPIN ") + talkDigits(14);
            break;
        }
        case 2: {   // salary provision with tax deducted
            const Currency gross = amountBetween(50000, 600000, 100);
            const Currency tds = std::max(Currency(1), gross.percent(Currency(10), 0));
            rows = {{m_salary, 1, gross}, {m_salaryPayable, 2, gross - tds}, {m_tdsPayable, 2, tds}};
            narration = QStringLiteral("Salary for ") + month + QStringLiteral(" provided, TDS Rs ") + tds.toPlainText()
                      + QStringLiteral(" deducted");
            break;
        }
        case 3: {   // balances moved between a customer and a supplier
            const Party &supplier = pickWithDue(false), &customer = pickWithDue(true);
            const Currency owed = std::min(due(supplier), due(customer));
            const Currency amount = owed > Currency(1000)
                                        ? owed.percent(Currency(int(m_rng.range(10, 50))), 0)
                                        : amountBetween(100, 1000, 500);
            rows = {{supplier.id, 1, amount}, {customer.id, 2, amount}};
            narration = QStringLiteral("Amount adjusted between parties on ") + slashDate(d.day) + QStringLiteral(", JV ")
                      + QString::fromUtf8(noText);
            break;
        }
        case 4: {   // depreciation
            rows.push_back(Row{m_depreciation, 1, Currency()});
            Currency sum;
            for (int asset : m_fixedAssets) {
                const Currency part = amountBetween(1000, 60000, 600);
                rows.push_back(Row{asset, 2, part});
                sum += part;
            }
            rows[0].amount = sum;
            narration = QStringLiteral("Being depreciation charged up to ") + slashDate(d.day) + QStringLiteral(", JV ")
                      + QString::fromUtf8(noText);
            break;
        }
        default: {  // discount or rate difference allowed to a customer
            const Party &customer = pickWithDue(true);
            const Currency owed = due(customer);
            const Currency amount = owed > Currency(5000)
                                        ? owed.percent(Currency::fromRaw(m_rng.range(5000, 30000)), 2)
                                        : amountBetween(50, 500, 700);
            rows = {{m_discountAllowed, 1, amount}, {customer.id, 2, amount}};
            narration = QStringLiteral("Rate difference allowed on bill ") + billRef(7, d.day);
            break;
        }
        }

        Currency debit;
        for (const Row &r : rows) {
            if (r.side == 1) { debit += r.amount; }
        }
        writeTrans(transId, debit, d.cancelled, created, m_dayZero, d.day, rows.front().account, true,
                   narration.toUtf8(), no, no, noText, 1);
        for (const Row &r : rows) {
            QByteArray remark;
            if (m_rng.chance(300)) {
                remark = (QStringLiteral("As per bill ") + talkDigits(4) + QStringLiteral(" dated ")
                          + QString::fromUtf8(m_slashDate[size_t(d.day)])).toUtf8();
            }
            // Journal lines name no opposite account and no voucher; no cheque, not reconciled.
            writePosting(Posting{r.account, r.side, r.amount, 0, {}, {}, m_noDate, remark}, transId, 0, 1, m_noDate);
        }
    }

    sqlite3 *m_db;
    Options m_opt;
    Rng m_rng;
    Rng m_talk;
    QDate m_first, m_last;
    int m_days = 0;
    std::vector<QByteArray> m_dayText, m_finYear, m_slashDate;
    QByteArray m_noDate, m_dayZero;
    std::map<int, Currency> m_cgst, m_sgst;
    QSet<QString> m_names;

    int m_nextAccount = 6;
    std::vector<int> m_groupOf;
    std::vector<QString> m_nameOf;   // account names by id
    std::vector<int> m_banks, m_outTax, m_inTax, m_expenses, m_incomes, m_fixedAssets, m_payables,
        m_transporters, m_financers;
    int m_pettyCash = 0, m_tdsPayable = 0, m_gstPayable = 0, m_salary = 0,
        m_discountAllowed = 0, m_depreciation = 0, m_discountReceived = 0, m_capital = 0,
        m_drawings = 0, m_salaryPayable = 0, m_staffAdvance = 0;
    std::vector<Party> m_customers, m_suppliers;
    std::vector<Product> m_goods, m_services;

    std::vector<Doc> m_docs;
    std::map<int, int> m_lastNo;
    std::map<int, int> m_serial;
    int m_nextVoucher = 1, m_nextTrans = 1, m_nextLog = 1;
    qint64 m_ledgerLines = 0;
    std::vector<qint64> m_accountLines;
    std::vector<Currency> m_balance;      // debit positive, live documents only
    std::vector<Currency> m_stock;        // by product id, master units, live invoices only
    std::deque<const Product *> m_short;  // goods whose stock went below zero, in that order
    bool m_cancelled = false;             // the document being written is cancelled

    std::unique_ptr<Insert> m_vouchers, m_details, m_trans, m_postings, m_logs;
};

const char *const kFilledTables[] = {
    "Accounts", "Products", "ProdGroups", "ProdCat", "Vouchers", "VoucherDetails", "Trans",
    "TransDetails", "EDLogs"};

} // namespace

QString DefaultScriptsDir()
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/db");
        if (QFileInfo::exists(beside + QStringLiteral("/01_tables.sql"))) { return beside; }
    }
#ifdef ORNIVEX_DB_DIR
    return QStringLiteral(ORNIVEX_DB_DIR);
#else
    return QStringLiteral("db");
#endif
}

QChar GstinCheckCharacter(const QString &first14)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (first14.size() != 14) { return QChar(); }
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        const char c = first14.at(i).toLatin1();
        const char *at = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? std::strchr(alphabet, c) : nullptr;
        if (!at || !c) { return QChar(); }
        const int product = int(at - alphabet) * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    return QLatin1Char(alphabet[(36 - sum % 36) % 36]);
}

sqlite3 *OpenDatabase(const QString &file, QString *error)
{
    sqlite3 *db = nullptr;
    auto fail = [&](const QString &why) -> sqlite3 * {
        if (error) { *error = why; }
        if (db) { sqlite3_close_v2(db); }
        return nullptr;
    };
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return fail(QStringLiteral("cannot open %1: %2").arg(file, db ? dbError(db) : QString()));
    }
    const QByteArray key = QeConfig::DatabaseKey().toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        return fail(QStringLiteral("cannot set the database key"));
    }
    try {
        exec(db, QeDbBuilder::CipherSettingsSql);
        exec(db, "PRAGMA foreign_keys = ON;");
        scalar(db, "SELECT count(*) FROM sqlite_master");
    } catch (const Failure &f) {
        return fail(QStringLiteral("cannot read %1: %2").arg(file, f.message));
    }
    return db;
}

bool Fill(sqlite3 *db, const Options &options, Summary *summary, QString *error)
{
    Summary local;
    Summary &s = summary ? *summary : local;
    // Bulk loading: no syncs, a large cache and the journal in memory; the connection's own
    // settings come back afterwards. All rows go in one transaction.
    QByteArray synchronous, cacheSize, journal;
    try {
        synchronous = scalar(db, "PRAGMA synchronous");
        cacheSize = scalar(db, "PRAGMA cache_size");
        journal = scalar(db, "PRAGMA journal_mode");
        exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; PRAGMA journal_mode = MEMORY;"
                 " PRAGMA temp_store = MEMORY;");
    } catch (const Failure &f) {
        if (error) { *error = f.message; }
        return false;
    }
    auto restore = [&]() {
        const QByteArray sql = "PRAGMA synchronous = " + synchronous + "; PRAGMA cache_size = " + cacheSize
                             + "; PRAGMA journal_mode = " + journal + ";";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    };

    QElapsedTimer timer;
    timer.start();
    try {
        exec(db, "BEGIN");
        {
            Generator g(db, options);
            g.run(s);
        }
        exec(db, "COMMIT");
    } catch (const Failure &f) {
        if (!sqlite3_get_autocommit(db)) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
        restore();
        if (error) { *error = f.message; }
        return false;
    }
    restore();
    s.fillMs = timer.elapsed();

    s.tableRows.clear();
    try {
        for (const char *table : kFilledTables) {
            s.tableRows.append({QString::fromLatin1(table),
                                scalar(db, QByteArray("SELECT count(*) FROM ") + table).toLongLong()});
        }
        s.ledgerLines = scalar(db, "SELECT count(*) FROM TransDetails").toLongLong();
    } catch (const Failure &f) {
        if (error) { *error = f.message; }
        return false;
    }
    return true;
}

bool Generate(const QString &outFile, const Options &options, Summary *summary, QString *error)
{
    Summary local;
    Summary &s = summary ? *summary : local;
    QString scratch;
    QString &err = error ? *error : scratch;
    err.clear();

    QElapsedTimer timer;
    timer.start();
    const QString scripts = options.scriptsDir.isEmpty() ? DefaultScriptsDir() : options.scriptsDir;
    if (!QeDbBuilder::BuildDatabase(scripts, outFile, QeConfig::DatabaseKey(), &err)) { return false; }
    s.buildMs = timer.elapsed();

    sqlite3 *db = OpenDatabase(outFile, &err);
    bool ok = db && Fill(db, options, &s, &err);
    if (db && sqlite3_close_v2(db) != SQLITE_OK && ok) {
        err = QStringLiteral("cannot close %1").arg(outFile);
        ok = false;
    }
    if (!ok) {
        QFile::remove(outFile);
        QFile::remove(outFile + QStringLiteral("-journal"));
        return false;
    }
    s.fileBytes = QFileInfo(outFile).size();
    return true;
}

QString SummaryText(const Summary &s)
{
    QString out;
    out += QStringLiteral("Period              %1 to %2\n")
               .arg(s.firstDate.toString(Qt::ISODate), s.lastDate.toString(Qt::ISODate));
    for (const auto &t : s.tableRows) {
        out += t.first.leftJustified(20) + QString::number(t.second).rightJustified(10) + QLatin1Char('\n');
    }
    out += QStringLiteral("Invoices            sales %1, purchases %2, sales returns %3, purchase returns %4\n")
               .arg(s.salesInvoices).arg(s.purchaseInvoices).arg(s.salesReturns).arg(s.purchaseReturns);
    out += QStringLiteral("                    cash %1, out of state %2, cancelled %3\n")
               .arg(s.cashInvoices).arg(s.interstateInvoices).arg(s.cancelledInvoices);
    out += QStringLiteral("Vouchers            receipts %1, payments %2, contras %3, journals %4, cancelled %5\n")
               .arg(s.receipts).arg(s.payments).arg(s.contras).arg(s.journals).arg(s.cancelledVouchers);
    out += QStringLiteral("Busiest party       account %1 with %2 ledger lines\n")
               .arg(s.busiestPartyID).arg(s.busiestPartyLines);
    out += QStringLiteral("Time                build %1 ms, rows %2 ms, total %3 ms\n")
               .arg(s.buildMs).arg(s.fillMs).arg(s.buildMs + s.fillMs);
    if (s.fileBytes > 0) {
        out += QStringLiteral("File size           %1 bytes (%2 MB)\n")
                   .arg(s.fileBytes).arg(double(s.fileBytes) / (1024.0 * 1024.0), 0, 'f', 1);
    }
    return out;
}

bool OpenFreshDatabase(const QString &path)
{
    QString error;
    if (!QeDbBuilder::BuildDatabase(DefaultScriptsDir(), path, QeConfig::DatabaseKey(), &error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    cSQL = std::make_shared<clsQeSQLServer>();
    DBFilePath = path;
    if (QeServer::ConnectServer() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace BenchData
