#pragma once
// The inside of the books generator, shared by its parts: random numbers, the database
// helpers, the made-up world (towns, goods, services, narrations), the tax arithmetic of the
// invoice window, and the generator itself. BenchData_masters.cpp writes the company, ledgers,
// parties and products; BenchData_documents.cpp the schedule and the documents.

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

namespace BenchData::gen {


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

inline QString dbError(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

inline void exec(sqlite3 *db, const QByteArray &sql)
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
inline QByteArray scalar(sqlite3 *db, const QByteArray &sql)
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

inline const std::vector<StateTowns> &stateTowns()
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
inline const std::vector<GoodsKind> &goodsKinds()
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
inline const std::vector<ServiceKind> &serviceKinds()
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
inline Currency pct(Currency amount, Currency rate) { return (amount * rate).percent(Currency(1), 2); }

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

    void run(Summary &s);

private:
    // ---- set-up ----

    void prepare();
    QByteArray dateTime(int day, int second) const;
    // A day before the data starts (masters are created then).
    QByteArray beforeStart(int daysBefore, int second) const;
    QByteArray dateOf(int day) const;
    QString digits(int n);
    QString letters(int n);
    QString mobile() { return QString::number(m_rng.range(6, 9)) + digits(9); }
    // A name not yet used by any account (names are unique ignoring case).
    bool claimName(const QString &name);
    template <size_t N> const char *pickText(const char *const (&list)[N]) { return list[m_rng.below(N)]; }

    // ---- narrations ----
    // What a clerk writes on a document: words of its own each time, naming its number, its
    // party or a reference, short or running over a line or two, in the mix real books show.

    template <size_t N> QString say(const char *const (&list)[N]) { return QString::fromUtf8(list[m_talk.below(N)]); }
    QString talkDigits(int n);
    QString nameOf(int account) const;
    QString slashDate(int day) const;
    // A bill of another document: its kind's abbreviation and a number of the year.
    QString billRef(int type, int day);

    // An invoice's remark (its narration and its ledger lines' remarks too). `phrase` is a
    // stock phrase the clerk chose, if any.
    QString invoiceRemark(int type, const QByteArray &noText, const QString &party, const QString &phrase, const QString &pInvNo, int day, int lines);

    // A receipt's, payment's or contra's narration; `phrase` a stock phrase chosen, if any.
    QString voucherNarration(int type, const QString &phrase, int a1, int a2, int day);

    // An amount between lo and hi rupees, small ones more often; with paise now and then.
    Currency amountBetween(qint64 lo, qint64 hi, int paisePermille);

    // ---- company, groups, ledgers, parties, products ----

    QString pan(QChar entity, QChar initial);
    QString gstin(int stateId, const QString &panNo);
    void writeCompany();
    void writeProductGroups();
    std::unique_ptr<Insert> accountInsert();

    // A ledger or service account without address or tax details.
    int addLedger(Insert &ins, const char *name, int group, Currency opening = Currency(), int status = 1);
    void writeLedgers();
    void writeParties();
    void writeProducts();

    // ---- the schedule of documents ----

    void schedule();

    // ---- documents ----

    using Row = std::pair<int, Currency>;
    // Every account's opening balance, debit positive.
    std::vector<Row> openingBalances();

    // A party that owes us (customers) or that we owe (suppliers), when one turns up in a
    // dozen tries; else the last one tried.
    const Party &pickWithDue(bool customer);
    Currency due(const Party &p) const;
    // What is paid against a due: a part of it, or all; an advance when nothing is due.
    Currency settle(Currency owed);

    const Party &pickCustomer() { return m_customers[size_t(m_rng.skewed(int(m_customers.size()), 3.0))]; }
    const Party &pickSupplier();
    int pickBank() { return m_rng.chance(850) ? m_banks[size_t(m_rng.skewed(3, 1.5))] : m_banks[3]; }
    bool isBank(int account) const;

    // The next number of a voucher type in the financial year of the day. A cancelled
    // document keeps its number, and the next one of its series is given the same number.
    int number(int type, int day, bool cancelled);
    static QByteArray numberText(int type, int n, char separator);

    // A goods line; a purchase also brings in what the product's stock is short of.
    Line goodsLine(int type, const Product &p);
    Line serviceLine(const Product &p);
    void writeDocuments(Summary &s);
    void writeTrans(int transId, Currency amount, bool cancelled, const QByteArray &createdOn, const QByteArray &effective, int day, int firstAccount, bool multi, const QByteArray &narration, int voucherId, int no, const QByteArray &noText, int type);
    void writePosting(const Posting &p, int transId, int voucherId, int type, const QByteArray &reconcDate);
    void writeInvoice(const Doc &d, Summary &s);

    // A row of the single-voucher window: its cheque strip shows for bank accounts.
    Posting voucherRow(int account, int side, Currency amount, int rev, int day);

    // Splits total into n parts of at least one rupee each (n <= total in rupees).
    std::vector<Currency> split(Currency total, int n);

    void writeVoucher(const Doc &d, Summary &s);
    void writeJournal(const Doc &d, int transId, int no, const QByteArray &noText, const QByteArray &created);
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

} // namespace BenchData::gen
