/*
 * Writes the two sample dBase tables through the dbase codec: a purchase table and a sales table
 * that share the LDLP_NO batch key. purchaseFields and salesFields supply the field lists.
 * writeTable and writeLarge each create the file, reopen it and encode values into raw record
 * buffers with encode. Those buffers go to a writer through appendEncoded, and one commit closes
 * the writer. writeSmall builds fixed rows from a goods table and day offsets, while writeLarge
 * derives every value from the record index, so it can produce any row count.
 */
#include "SampleDatabase.h"

#include "dbase/codec/DbfTable.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using dbase::DbfDate;
using dbase::DbfField;
using dbase::DbfTable;
using dbase::DbfValue;

namespace {

// Builds one field description. Length and decimals are narrowed to a byte, so callers must pass
// values below 256.
DbfField field(const char* name, char type, int length, int decimals = 0)
{
    DbfField f;
    f.name = name;
    f.type = type;
    f.length = static_cast<std::uint8_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

} // namespace

std::vector<DbfField> SampleDatabase::purchaseFields()
{
    return {field("LDLP_NO", 'C', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 20),
            field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2)};
}

std::vector<DbfField> SampleDatabase::salesFields()
{
    return {field("LDLP_NO", 'C', 10), field("LJ_DATE", 'D', 8), field("USD_AMT", 'N', 14, 2),
            field("CMNAME", 'C', 20), field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3), field("SB_NO", 'C', 4)};
}

void SampleDatabase::writeTable(const std::string& path, const std::vector<DbfField>& fields,
                                const std::vector<std::vector<DbfValue>>& rows, int codePage)
{
    // create comes first so the file exists with these fields; open then supplies the record
    // length and the per-field encoder that the loop needs.
    DbfTable::create(path, fields, codePage);
    auto table = DbfTable::open(path);
    // Every record encoded first, then one append for them all.
    const std::size_t length = table->recordLength();
    // The buffer starts as spaces, so any field a short row leaves out stays blank in its record.
    std::vector<std::uint8_t> records(rows.size() * length, ' ');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The check runs before any encoding, so encode is only called with field indexes the
        // table has.
        if (rows[r].size() > fields.size())
            throw std::runtime_error("a row of " + path + " has more values than the table has fields");
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            table->encode(i, rows[r][i], records.data() + r * length);
    }
    auto writer = table->beginWrite();
    writer->appendEncoded(records.data(), static_cast<std::uint32_t>(rows.size()));
    writer->commit();
}

namespace {

// One kind of goods: the name and unit fill the C20 and C8 fields, and the price turns a quantity
// into an amount.
struct Goods {
    const char* name; // at most 20 bytes in GBK
    const char* unit; // at most 8 bytes in GBK
    double price;     // yuan per unit
};

const Goods kGoods[] = {
    {"无缝钢管", "吨", 4850.00},         {"热轧带肋钢筋", "吨", 3620.50},     {"冷轧薄板", "吨", 5210.00},
    {"镀锌钢丝", "公斤", 6.85},          {"电解铜", "吨", 17650.00},          {"铝锭", "吨", 15320.00},
    {"聚乙烯颗粒", "吨", 8900.00},       {"精梳棉纱", "包", 1260.00},         {"尿素", "吨", 1480.00},
    {"白砂糖", "吨", 2950.00},           {"东北大豆", "吨", 2380.00},         {"普通硅酸盐水泥", "吨", 298.00},
    {"浮法平板玻璃", "箱", 86.50},       {"真丝绸缎", "米", 48.20},           {"绿茶", "公斤", 126.00},
    {"陶瓷餐具", "套", 35.80},           {"不锈钢板材（冷轧）", "张", 642.00}, {"包装纸箱", "只", 2.35},
};
// writeLarge takes goods indexes modulo this count.
constexpr std::size_t kGoodsCount = sizeof kGoods / sizeof kGoods[0];

// Walks forward month by month. For example, n = 30 gives day 35, which is over month 5's 31 days,
// so it becomes day 4 of month 6. Only year % 4 decides February's length, which matches the
// calendar for every year reachable here (n is at most 2999).
DbfDate dayOf2003(int n) // n days after 5 May 2003
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2003, month = 5, day = 5 + n;
    for (;;) {
        const int len = lengths[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (day <= len)
            break;
        day -= len;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DbfDate{year, month, day};
}

double round2(double v) { return static_cast<double>(static_cast<long long>(v * 100 + (v < 0 ? -0.5 : 0.5))) / 100; }

} // namespace

// The key is ten characters, so it fills LDLP_NO's C10 exactly. writeSmall uses it in both tables.
const char* SampleDatabase::quotedKey() { return "LD'0306-03"; }
// This key appears among writeSmall's sales lines and in none of its purchase lines.
const char* SampleDatabase::salesOnlyKey() { return "LD0309-01"; }

void SampleDatabase::writeSmall(const std::string& folder)
{
    struct Line {
        const char* key;
        int day;   // days after 5 May 2003
        int goods; // index into kGoods
        double qnt;
    };
    // Purchases: eleven batches (the twelfth is only sold).
    const Line purchases[] = {
        {"LD0305-01", 0, 0, 12.5},   {"LD0305-01", 0, 1, 30.0},    {"LD0305-01", 1, 2, 8.25},
        {"LD0305-02", 2, 4, 3.0},    {"LD0305-02", 2, 5, 5.5},     {"LD0305-03", 4, 6, 20.0},
        {"LD0306-01", 8, 7, 140.0},  {"LD0306-01", 9, 8, 60.0},    {"LD0306-02", 12, 9, 25.0},
        {"LD'0306-03", 15, 10, 48.0}, {"LD'0306-03", 15, 11, 300.0}, {"LD0307-01", 20, 12, 420.0},
        {"LD0307-01", 21, 13, 1250.0}, {"LD0307-02", 24, 14, 86.5},  {"LD0308-01", 30, 15, 640.0},
        {"LD0308-01", 30, 16, 4.0},  {"LD0308-02", 35, 17, 12000.0}, {"LD0309-02", 40, 3, 2600.0},
        {"LD0309-02", 41, 0, 7.125},
    };
    // Each row follows purchaseFields order: key, date, name, unit, quantity, and quantity × price
    // rounded to cents. The first line gives 12.5 × 4850.00 = 60625.00.
    std::vector<std::vector<DbfValue>> rows;
    for (const Line& l : purchases) {
        const Goods& g = kGoods[l.goods];
        rows.push_back({std::string(l.key), dayOf2003(l.day), std::string(g.name), std::string(g.unit), l.qnt,
                        round2(l.qnt * g.price)});
    }
    // The index picks the fifth purchase line (LD0305-02, goods 4), so reordering the lines above
    // moves which row loses its amount.
    rows[4][5] = DbfValue{}; // an amount not yet invoiced
    writeTable(folder + "/sb_tsjh.dbf", purchaseFields(), rows);

    // Sales, in the order they were keyed in: runs of one batch, and LD0305-01 coming back later.
    const Line sales[] = {
        {"LD0305-01", 3, 0, 10.0},   {"LD0305-01", 3, 1, 30.0},   {"LD0305-01", 4, 2, 8.0},
        {"LD0305-02", 5, 4, 3.0},    {"LD0305-02", 6, 5, 5.5},    {"LD0305-03", 7, 6, 18.0},
        {"LD0305-01", 9, 0, 2.5},    {"LD0306-01", 11, 7, 140.0}, {"LD0306-01", 11, 8, 58.0},
        {"LD0306-02", 14, 9, 25.0},  {"LD'0306-03", 17, 10, 48.0}, {"LD'0306-03", 18, 11, 280.0},
        {"LD0307-01", 23, 12, 400.0}, {"LD0307-01", 23, 13, 1250.0}, {"LD0307-02", 26, 14, 80.0},
        {"LD0308-01", 33, 15, 600.0}, {"LD0308-01", 34, 16, 4.0},  {"LD0308-02", 37, 17, 11500.0},
        {"LD0309-01", 39, 1, 45.0},  {"LD0309-01", 39, 2, 12.0},  {"LD0309-02", 43, 3, 2600.0},
        {"LD0309-02", 44, 0, 7.125},
    };
    // Divides the yuan amount to give the USD_AMT figure.
    constexpr double kYuanPerDollar = 8.277;
    rows.clear();
    // Tickets follow the order of the sales lines, starting at 1.
    int ticket = 1;
    for (const Line& l : sales) {
        const Goods& g = kGoods[l.goods];
        char sbNo[8];
        // "%04d" pads to four digits, filling SB_NO's C4; sbNo has room for seven.
        std::snprintf(sbNo, sizeof sbNo, "%04d", ticket++);
        // USD_AMT is quantity × price × 1.12, divided by kYuanPerDollar and rounded. The first
        // sale gives 10 × 4850.00 × 1.12 = 54320, and 54320 / 8.277 ≈ 6562.76.
        rows.push_back({std::string(l.key), dayOf2003(l.day), round2(l.qnt * g.price * 1.12 / kYuanPerDollar),
                        std::string(g.name), std::string(g.unit), l.qnt, std::string(sbNo)});
    }
    writeTable(folder + "/sb_tssb.dbf", salesFields(), rows);
}

// There are two passes, purchases then sales, using the same formulas per index i. Record i of
// both tables therefore shares its key, date, goods and quantity.
void SampleDatabase::writeLarge(const std::string& folder, std::uint32_t rows)
{
    // Twenty consecutive records share one batch key; kChunk is the number of records buffered
    // before each append.
    constexpr std::uint32_t kPerBatch = 20;
    constexpr std::uint32_t kChunk = 8192;
    for (const bool sales : {false, true}) {
        const std::string path = folder + (sales ? "/sb_tssb.dbf" : "/sb_tsjh.dbf");
        DbfTable::create(path, sales ? salesFields() : purchaseFields(), 936);
        auto table = DbfTable::open(path);
        auto writer = table->beginWrite();
        const std::size_t recLen = table->recordLength();
        std::vector<std::uint8_t> chunk;
        // Room for a full chunk, so the resizes below stay in one allocation until the buffer is
        // flushed.
        chunk.reserve(std::size_t(kChunk) * recLen);
        // Text values encoded once; the codec converts them to GBK as it writes each record.
        std::vector<DbfValue> names, units;
        for (const Goods& g : kGoods) {
            names.emplace_back(std::string(g.name));
            units.emplace_back(std::string(g.unit));
        }
        char key[16];
        for (std::uint32_t i = 0; i < rows; ++i) {
            const std::uint32_t batch = i / kPerBatch;
            // For example, i = 45 is batch 2 with key "LD00000002". That is ten characters,
            // filling C10, and the modulo keeps it at eight digits.
            std::snprintf(key, sizeof key, "LD%08u", batch % 100000000u);
            // Goods index. For example, i = 21 is batch 1, giving (147 + 1) % 18 = 4.
            const std::size_t gi = (i * 7 + batch) % kGoodsCount;
            // Quantities run from 1 to 625.875 in steps of 1/8; i = 21 gives 777 / 8 + 1 = 98.125.
            // With main capping rows at 100000000, i * 37 stays below 2^32.
            const double qnt = 1 + (i * 37 % 5000) / 8.0;
            const DbfValue keyValue{std::string(key)};
            // One date per batch, cycling through 3000 day offsets.
            const DbfValue date{dayOf2003(static_cast<int>(batch % 3000))};
            // Each record is appended as spaces and encoded in place. rec is taken after the
            // resize because a resize may move the buffer.
            const std::size_t at = chunk.size();
            chunk.resize(at + recLen, ' ');
            std::uint8_t* rec = chunk.data() + at;
            if (sales) {
                table->encode(0, keyValue, rec);
                table->encode(1, date, rec);
                // Sales amounts here divide by 7.4, unlike writeSmall's formula.
                table->encode(2, round2(qnt * kGoods[gi].price / 7.4), rec);
                table->encode(3, names[gi], rec);
                table->encode(4, units[gi], rec);
                table->encode(5, qnt, rec);
                char sbNo[8];
                // SB_NO wraps every 10000 records and stays four digits.
                std::snprintf(sbNo, sizeof sbNo, "%04u", i % 10000);
                table->encode(6, std::string(sbNo), rec);
            } else {
                table->encode(0, keyValue, rec);
                table->encode(1, date, rec);
                table->encode(2, names[gi], rec);
                table->encode(3, units[gi], rec);
                table->encode(4, qnt, rec);
                // Every 997th record, starting at i = 0, gets an empty amount.
                table->encode(5, i % 997 == 0 ? DbfValue{} : DbfValue{round2(qnt * kGoods[gi].price)}, rec);
            }
            // The flush happens once exactly kChunk records are buffered; clear keeps the capacity
            // for the next chunk.
            if (chunk.size() >= std::size_t(kChunk) * recLen) {
                writer->appendEncoded(chunk.data(), static_cast<std::uint32_t>(chunk.size() / recLen));
                chunk.clear();
            }
        }
        // Writes the remainder. It holds no records when rows is zero or a multiple of kChunk.
        writer->appendEncoded(chunk.data(), static_cast<std::uint32_t>(chunk.size() / recLen));
        writer->commit();
    }
}
