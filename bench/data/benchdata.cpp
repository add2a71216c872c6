/*
 * Builds the generated business data that the benchmarks read, and the small helpers they share
 * for timing, printing and setup. A Catalogue made once from a fixed seed holds the vehicles and
 * customers. BillMaker draws bills and lines from it with its own seeded generator, and
 * fillBusinessDatabase writes the master lists, then headers and lines through BatchInsert, all in
 * one Transaction. Every draw comes from seeded std::mt19937 generators in a fixed order, so the
 * same volume and last date give the same bills. sqliteBusinessDatabase caches that data in a file
 * named by generator version and volume, built under a temporary name first, and
 * ScratchPostgresDatabase makes and drops a PostgreSQL database for one run.
 */
#include "benchdata.h"

#include "data/dbhouse.h"
#include "data/schemainstaller.h"
#include "platform/error.h"
#include "settings/globalsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace benchdata {
namespace {

// A display name with its initials.
struct Named
{
    const char *name;
    const char *initials;
};

// Dispatch stations of the business; each operator works at one of them.
const Named dispatchStations[] = {
    {"长沙总站", "CSZZ"},
    {"株洲站", "ZZZ"},
    {"湘潭站", "XTZ"},
    {"衡阳站", "HYZ"},
    {"岳阳站", "YYZ"},
    {"常德站", "CDZ"},
};

// Cities that the consignors' firms and addresses are placed in.
const char *const localCities[] = {"长沙", "株洲", "湘潭", "衡阳", "岳阳", "常德"};

// Destinations; a Party's city is an index into this array. Initials repeat here, so they cannot
// serve as a key.
const Named arrivalStations[] = {
    {"北京", "BJ"}, {"上海", "SH"},       {"广州", "GZ"},    {"深圳", "SZ"},    {"武汉", "WH"},
    {"南昌", "NC"}, {"南宁", "NN"},       {"贵阳", "GY"},    {"昆明", "KM"},    {"成都", "CD"},
    {"重庆", "CQ"}, {"西安", "XA"},       {"郑州", "ZZ"},    {"合肥", "HF"},    {"杭州", "HZ"},
    {"南京", "NJ"}, {"福州", "FZ"},       {"厦门", "XM"},    {"东莞", "DG"},    {"佛山", "FS"},
    {"温州", "WZ"}, {"义乌", "YW"},       {"宁波", "NB"},    {"苏州", "SZ"},    {"无锡", "WX"},
    {"济南", "JN"}, {"青岛", "QD"},       {"天津", "TJ"},    {"石家庄", "SJZ"}, {"太原", "TY"},
    {"兰州", "LZ"}, {"乌鲁木齐", "WLMQ"}, {"哈尔滨", "HEB"}, {"长春", "CC"},    {"沈阳", "SY"},
    {"大连", "DL"}, {"海口", "HK"},       {"桂林", "GL"},    {"柳州", "LZ"},    {"赣州", "GZ"},
    {"宜昌", "YC"}, {"襄阳", "XY"},       {"十堰", "SY"},    {"荆州", "JZ"},    {"郴州", "CZ"},
    {"永州", "YZ"}, {"邵阳", "SY"},       {"怀化", "HH"},    {"吉首", "JS"},    {"张家界", "ZJJ"},
    {"益阳", "YY"}, {"娄底", "LD"},
};

// Named as the transfer station on about three lines in ten.
const Named transferStations[] = {
    {"武汉中转", "WHZZ"},
    {"广州中转", "GZZZ"},
    {"郑州中转", "ZZZZ"},
    {"成都中转", "CDZZ"},
    {"南宁中转", "NNZZ"},
    {"杭州中转", "HZZZ"},
};

// Each item appears in the goods list in five models, numbered 001 to 005 after its initials.
const Named goods[] = {
    {"服装", "FZ"},    {"鞋子", "XZ"},       {"电器", "DQ"},       {"家具", "JJ"},
    {"建材", "JC"},    {"五金", "WJ"},       {"日用品", "RYP"},    {"食品", "SP"},
    {"饮料", "YL"},    {"茶叶", "CY"},       {"药品", "YP"},       {"汽配", "QP"},
    {"灯具", "DJ"},    {"陶瓷", "TC"},       {"纸箱", "ZX"},       {"布料", "BL"},
    {"化妆品", "HZP"}, {"玩具", "WJ"},       {"农机配件", "NJPJ"}, {"电缆", "DL"},
    {"轮胎", "LT"},    {"水果", "SG"},       {"种子", "ZZ"},       {"化肥", "HF"},
    {"油漆", "YQ"},    {"塑料制品", "SLZP"}, {"办公用品", "BGYP"}, {"图书", "TS"},
    {"小家电", "XJD"}, {"卫浴", "WY"},
};

// Vehicles come from these provinces, most of them local.
const Named provinces[] = {
    {"湘", "X"},
    {"湘", "X"},
    {"湘", "X"},
    {"湘", "X"},
    {"湘", "X"},
    {"湘", "X"},
    {"湘", "X"},
    {"粤", "Y"},
    {"鄂", "E"},
    {"赣", "G"},
    {"桂", "G"},
    {"黔", "Q"},
    {"川", "C"},
    {"豫", "Y"},
};

// One character of this string starts each generated name.
const char *const surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田"
                             "董袁潘蒋蔡余杜叶程苏魏吕丁任"
                             "沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛段雷侯龙史陶黎"
                             "贺顾毛郝龚邵万钱严覃武戴莫孔向汤";
// One or two characters of this string follow the surname.
const char *const givenNames
    = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰文斌辉建国红梅鹏飞志宏林海"
      "波峰俊鑫宇浩凯健亮成龙春生德福荣贵祥云松清翠琴";

// A firm name is a city, one of these words and one of the kinds below.
const char *const firmWords[] = {"恒达", "鑫源", "华盛", "永发", "宏图", "金马", "顺通", "兴旺",
                                 "众诚", "天成", "利民", "远航", "佳美", "德昌", "瑞祥", "富强",
                                 "联创", "盛丰", "隆兴", "宝利", "新源", "广信", "万家", "昌盛"};
const char *const firmKinds[] = {"商贸有限公司",
                                 "电器商行",
                                 "建材经营部",
                                 "服装批发部",
                                 "五金店",
                                 "食品有限公司",
                                 "物流有限公司",
                                 "家具厂",
                                 "百货商店",
                                 "实业有限公司"};
const char *const roads[] = {"人民路",
                             "解放路",
                             "建设路",
                             "中山路",
                             "五一大道",
                             "新华路",
                             "长江路",
                             "黄河路",
                             "和平路",
                             "胜利路",
                             "工业园",
                             "商贸城",
                             "车站北路",
                             "光明街",
                             "东风路",
                             "环城南路"};
// Indexed by operator; operatorName wraps indexes past the end.
const char *const operatorNames[]
    = {"李娟", "王芳", "张敏", "刘静", "陈丽", "杨洋", "赵强", "黄磊"};
// A remark goes on about one line in eight and one bill in ten.
const char *const lineRemarks[] = {"易碎", "防潮", "轻放", "送货上门", "等通知放货", "回单签字"};
const char *const billRemarks[] = {"加急", "含回单", "易碎品轻放", "月结客户", "夜间发车"};

// Element count of a plain array as int, the type pick takes.
template<typename T, std::size_t N>
constexpr int countOf(const T (&)[N])
{
    return int(N);
}

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The n-th character of a UTF-8 string of Chinese characters.
QString character(const char *utf8, int index)
{
    return QString::fromUtf8(utf8).mid(index, 1);
}

// Counts UTF-16 units, which equals the character count for the same reason.
int characterCount(const char *utf8)
{
    return int(QString::fromUtf8(utf8).size());
}

// plate starts with the province character and initials with its letter; both end with the same
// letter and five digits.
struct Vehicle
{
    QString plate, initials, driver, phone;
};

// A consignor or consignee with a phone and an address in its city.
struct Party
{
    QString name, phone, address;
    int city = 0; // index into arrivalStations
};

// The customers and vehicles the business deals with again and again; the same for every
// BillMaker, so the master lists match the bills.
struct Catalogue
{
    QVector<Vehicle> vehicles;
    QVector<Party> consignors;
    QVector<Party> consignees;

    // Built on first use, once per process; C++ runs this initialisation once even when several
    // threads arrive together.
    static const Catalogue &instance()
    {
        static const Catalogue catalogue;
        return catalogue;
    }

private:
    // The seed is 7321 and the draws come in a fixed order. Changing the order or number of any
    // draw changes every vehicle and party after it, and with them every bill of a newly generated
    // file.
    Catalogue()
    {
        std::mt19937 random(7321);
        // Draws 0 to size-1; size must be positive.
        auto pick = [&random](int size) { return int(random() % quint32(size)); };
        // A surname, one given character and, two times in three, a second one.
        auto person = [&] {
            QString name = character(surnames, pick(characterCount(surnames)));
            const int given = characterCount(givenNames);
            name += character(givenNames, pick(given));
            if (pick(3) != 0)
                name += character(givenNames, pick(given));
            return name;
        };
        // Eleven digits: one of twelve three-digit heads, then eight digits padded with zeros.
        auto phone = [&] {
            static const char *const heads[] = {
                "138", "139", "137", "135", "150", "151", "152", "158", "159", "186", "187", "189"};
            return text(heads[pick(countOf(heads))])
                   + QStringLiteral("%1").arg(random() % 100000000u, 8, 10, QLatin1Char('0'));
        };
        auto firm = [&](const QString &city) {
            return city + text(firmWords[pick(countOf(firmWords))])
                   + text(firmKinds[pick(countOf(firmKinds))]);
        };
        // City, city suffix, road, a number from 1 to 300 and the number suffix.
        auto address = [&](const QString &city) {
            return city + QStringLiteral("市") + text(roads[pick(countOf(roads))])
                   + QString::number(1 + pick(300)) + QStringLiteral("号");
        };

        // A plate is a province, one of eight letters and five digits; a plate already taken is
        // drawn again until 300 distinct ones exist.
        const QString plateLetters = QStringLiteral("ABCDEFGH");
        QSet<QString> plates;
        while (vehicles.size() < 300) {
            const Named &province = provinces[pick(countOf(provinces))];
            const QChar letter = plateLetters[pick(plateLetters.size())];
            const QString rest
                = letter + QStringLiteral("%1").arg(random() % 100000u, 5, 10, QLatin1Char('0'));
            const QString plate = text(province.name) + rest;
            if (plates.contains(plate))
                continue;
            plates.insert(plate);
            vehicles.append({plate, text(province.initials) + rest, person(), phone()});
        }
        // A unit is kept once per name and kind. Consignors are mostly firms of the cities the
        // business dispatches from; consignees are spread over the arrival cities.
        auto parties = [&](QVector<Party> &list, int count, int firmsInTen, bool local) {
            QSet<QString> names;
            while (list.size() < count) {
                // The city index is drawn even for local parties, whose address uses a local city
                // instead; line() reads city from consignees only.
                const int city = pick(countOf(arrivalStations));
                const QString place = local ? text(localCities[pick(countOf(localCities))])
                                            : text(arrivalStations[city].name);
                // firmsInTen chances in ten of a firm, the rest a person; a name already in the
                // list is drawn again.
                const QString name = pick(10) < firmsInTen ? firm(place) : person();
                if (names.contains(name))
                    continue;
                names.insert(name);
                list.append({name, phone(), address(place), city});
            }
        };
        // 1,500 consignors, seven in ten of them firms, in the dispatch cities; 6,000 consignees,
        // four in ten firms, across the arrival cities.
        parties(consignors, 1500, 7, true);
        parties(consignees, 6000, 4, false);
    }
};

// Goes into the generated file's name: raise it whenever the generated data change, so that an
// older file is not taken for a current one.
constexpr int generatorVersion = 1;

QString columnList(const QStringList &columns)
{
    return columns.join(QLatin1Char(','));
}

// Inserts rows several at a time through prepared statements: one round trip per batch keeps
// the PostgreSQL fill from taking an hour. Column names come from our own lists only.
class BatchInsert
{
public:
    // The full-batch statement is prepared once here; pending holds the values of rows not yet
    // written, row after row.
    BatchInsert(const QSqlDatabase &database,
                const QString &table,
                const QStringList &columns,
                int rowsPerStatement)
        : m_database(database)
        , m_table(table)
        , m_columns(columns)
        , m_rowsPerStatement(rowsPerStatement)
        , m_full(database)
    {
        prepare(m_full, rowsPerStatement);
        m_pending.reserve(rowsPerStatement * columns.size());
    }

    // Each call must pass one value per column, in column order. With 33 columns and 50 rows a
    // statement, the 50th row brings pending to 1,650 values and runs the prepared statement.
    void add(const QVariantList &values)
    {
        Q_ASSERT(values.size() == m_columns.size());
        m_pending.append(values);
        if (m_pending.size() == m_rowsPerStatement * m_columns.size()) {
            run(m_full);
            m_pending.clear();
        }
    }

    // Rows still pending are written only here, through a statement prepared for exactly their
    // count: 120 rows in batches of 50 end with a statement of 20 rows. Without this call those
    // rows are never written.
    void finish()
    {
        if (m_pending.isEmpty())
            return;
        QSqlQuery tail(m_database);
        prepare(tail, int(m_pending.size() / m_columns.size()));
        run(tail);
        m_pending.clear();
    }

private:
    // Each placeholder is the column name and the row index, so with columns a,b and 2 rows the
    // text ends VALUES (:a_0,:b_0),(:a_1,:b_1).
    void prepare(QSqlQuery &query, int rows)
    {
        QString sql
            = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, columnList(m_columns));
        for (int row = 0; row < rows; ++row) {
            sql += row == 0 ? QStringLiteral("(") : QStringLiteral(",(");
            for (int column = 0; column < m_columns.size(); ++column) {
                if (column > 0)
                    sql += QLatin1Char(',');
                sql += QStringLiteral(":%1_%2").arg(m_columns[column]).arg(row);
            }
            sql += QLatin1Char(')');
        }
        if (!query.prepare(sql))
            throw DatabaseError(query.lastError().text());
    }

    // Positional binding follows the placeholders' order in the text, row by row and column by
    // column, the same order the values were appended.
    void run(QSqlQuery &query)
    {
        for (int i = 0; i < m_pending.size(); ++i)
            query.bindValue(i, m_pending[i]);
        if (!query.exec())
            throw DatabaseError(query.lastError().text());
    }

    // Kept to prepare the shorter last statement.
    QSqlDatabase m_database;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QSqlQuery m_full;
    QVariantList m_pending;
};

// Fills the lists from the same Catalogue and name tables the bills draw on, so the names on the
// bills have master entries.
void insertMasterLists(Connection &connection)
{
    const QSqlDatabase db = connection.database();
    const Catalogue &catalogue = Catalogue::instance();

    // A batch of one row runs each add as its own statement.
    BatchInsert stations(db, QStringLiteral("x_bzfsb"), {QStringLiteral("bzfs")}, 1);
    for (const Named &station : dispatchStations)
        stations.add({text(station.name)});
    stations.finish();

    BatchInsert places(db,
                       QStringLiteral("w_jsaddrb"),
                       {QStringLiteral("jsaddr"), QStringLiteral("pyzjh"), QStringLiteral("bz")},
                       1);
    // Dispatch, arrival and transfer stations share one table, each labelled with its role.
    for (const Named &station : dispatchStations)
        places.add({text(station.name), text(station.initials), QStringLiteral("发站")});
    for (const Named &station : arrivalStations)
        places.add({text(station.name), text(station.initials), QStringLiteral("到站")});
    for (const Named &station : transferStations)
        places.add({text(station.name), text(station.initials), QStringLiteral("中转站")});
    places.finish();

    BatchInsert vehicles(db,
                         QStringLiteral("w_clxxb"),
                         {QStringLiteral("cphm"),
                          QStringLiteral("czxm"),
                          QStringLiteral("lxdh"),
                          QStringLiteral("bzsm"),
                          QStringLiteral("cllx")},
                         20);
    // bzsm and cllx are written as empty strings.
    for (const Vehicle &vehicle : catalogue.vehicles)
        vehicles.add(
            {vehicle.plate, vehicle.driver, vehicle.phone, QStringLiteral(""), QStringLiteral("")});
    vehicles.finish();

    BatchInsert units(db,
                      QStringLiteral("x_dwmcb"),
                      {QStringLiteral("bz"),
                       QStringLiteral("dwmc"),
                       QStringLiteral("lxdh"),
                       QStringLiteral("addr"),
                       QStringLiteral("bzsm")},
                      20);
    // Consignors and consignees share one table, told apart by bz.
    for (const Party &party : catalogue.consignors)
        units.add({QStringLiteral("发货单位"),
                   party.name,
                   party.phone,
                   party.address,
                   QStringLiteral("")});
    for (const Party &party : catalogue.consignees)
        units.add({QStringLiteral("收货单位"),
                   party.name,
                   party.phone,
                   party.address,
                   QStringLiteral("")});
    units.finish();

    BatchInsert goodsNames(
        db,
        QStringLiteral("x_hwmcb"),
        {QStringLiteral("hwmc"), QStringLiteral("xhgg"), QStringLiteral("pyzjh")},
        20);
    // 30 items in 5 models each make 150 rows; the model numbers are the ones line() draws.
    for (const Named &item : goods) {
        for (int model = 1; model <= 5; ++model)
            goodsNames.add(
                {text(item.name),
                 text(item.initials) + QStringLiteral("%1").arg(model, 3, 10, QLatin1Char('0')),
                 text(item.initials)});
    }
    goodsNames.finish();
}

// How many lines each bill gets: between 1 and twice the average, adding up to the volume.
QVector<int> lineCounts(int bills, int lines, std::mt19937 &random)
{
    QVector<int> counts(bills, 1);
    // Each count starts uniform in 1 to 2*average-1, whose mean is the average: with 4 bills and
    // 10 lines the average is 2 and each bill starts at 1, 2 or 3. When lines is under twice the
    // bills, the average is 1, the range holds only 1, and every bill starts with one line.
    const int average = lines / bills;
    qint64 total = 0;
    for (int &count : counts) {
        count = 1 + int(random() % quint32(2 * average - 1));
        total += count;
    }
    // Random single steps up or down until the total is exact; a step down on a bill of one line
    // is skipped, so no bill drops to zero. Callers ensure bills > 0 and lines >= bills, so an
    // exact total can be reached.
    while (total != lines) {
        int &count = counts[int(random() % quint32(bills))];
        if (total < lines) {
            ++count;
            ++total;
        } else if (count > 1) {
            --count;
            --total;
        }
    }
    return counts;
}

// Null gives an invalid date; QDateTime and QDate are taken as they are, and text by its first ten
// characters as yyyy-MM-dd.
QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

Volume fullVolume()
{
    // The default values of Volume.
    return {};
}

Volume smallVolume()
{
    // 2,000 bills with 20,000 lines.
    return {2000, 20000};
}

// Index 0, the program, is skipped. Later flags override earlier ones: --small --bills 500 gives
// 500 bills and 20,000 lines, while --bills 500 --small gives the small volume. Unknown arguments
// are passed over, and the value after one is read as just another unknown argument.
Volume volumeFromArguments(const QStringList &arguments)
{
    Volume volume = fullVolume();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--small")) {
            volume = smallVolume();
        } else if (argument == QLatin1String("--bills") || argument == QLatin1String("--lines")) {
            bool ok = false;
            // ++i consumes the value so it is not read again as a flag; a flag at the end reads an
            // empty string and throws.
            const int value = arguments.value(++i).toInt(&ok);
            if (!ok || value <= 0)
                throw Error(QStringLiteral("%1 needs a positive number").arg(argument));
            (argument == QLatin1String("--bills") ? volume.bills : volume.lines) = value;
        }
    }
    if (volume.lines < volume.bills)
        throw Error(QStringLiteral("every bill needs at least one line: --lines must be at least "
                                   "--bills"));
    return volume;
}

QString workFolder()
{
    // The environment variable wins; otherwise a fixed folder in the system temp folder is used.
    // mkpath also succeeds when the folder exists.
    QString folder = qEnvironmentVariable("QUENLOR_BENCH_DIR");
    if (folder.isEmpty())
        folder = QDir::temp().absoluteFilePath(QStringLiteral("quenlor-bench"));
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("cannot create the benchmark folder %1").arg(folder));
    return QDir(folder).absolutePath();
}

BillMaker::BillMaker(quint32 seed)
    : m_random(seed)
{
}

int BillMaker::operatorCount()
{
    return countOf(operatorNames);
}

QString BillMaker::operatorId(int operatorIndex)
{
    // Two digits counting from 1: operator index 0 gives 01, and 7 gives 08.
    return QStringLiteral("%1").arg(operatorIndex + 1, 2, 10, QLatin1Char('0'));
}

QString BillMaker::operatorName(int operatorIndex)
{
    // Wraps round, so any non-negative index names one of the eight operators.
    return text(operatorNames[operatorIndex % operatorCount()]);
}

int BillMaker::pick(int size)
{
    // size must be positive.
    return int(m_random() % quint32(size));
}

// A value between low and high in whole steps.
double BillMaker::amount(double low, double high, double step)
{
    // For example amount(10, 3000, 0.5) has 5,980 steps and returns 10 plus 0.5 times a draw from
    // 0 to 5,980, which is 10 to 3,000 in halves.
    const int steps = int((high - low) / step);
    return low + step * pick(steps + 1);
}

Bill BillMaker::bill(const QDate &date, int operatorIndex, int serial, int lineCount)
{
    const Catalogue &catalogue = Catalogue::instance();
    Bill bill;
    // TY, the date as yyMMdd, the two-digit operator and a four-digit serial; operator 0 with
    // serial 7 ends in 010007.
    bill.ddbh = QStringLiteral("TY") + date.toString(QStringLiteral("yyMMdd"))
                + operatorId(operatorIndex)
                + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
    // Most bills keep the proposed number; some carry the number of a pre-printed form.
    bill.sgdh = pick(100) < 85
                    ? bill.ddbh
                    : QStringLiteral("%1").arg(m_random() % 10000000u, 7, 10, QLatin1Char('0'));
    // Driver, plate, plate initials and phone of one vehicle fill the bill's customer fields.
    const Vehicle &vehicle = catalogue.vehicles[pick(catalogue.vehicles.size())];
    bill.khbh = vehicle.driver;
    bill.khmc = vehicle.plate;
    bill.pyzjh = vehicle.initials;
    bill.lxdh = vehicle.phone;
    bill.czy = operatorName(operatorIndex);
    bill.bzsm = pick(10) == 0 ? text(billRemarks[pick(countOf(billRemarks))]) : QStringLiteral("");
    // Operators share stations by index modulo the six stations, so operator indexes 6 and 7 work
    // at stations 0 and 1.
    bill.zdmc = text(dispatchStations[operatorIndex % countOf(dispatchStations)].name);
    bill.drq = date;
    bill.lines.reserve(lineCount);
    // The bill's piece count, freight and collected amount are sums over its lines.
    for (int i = 0; i < lineCount; ++i) {
        BillLine line = this->line();
        bill.sl += line.sl;
        bill.yfje += line.yfje;
        bill.dsje += line.dsje;
        bill.lines.append(std::move(line));
    }
    return bill;
}

BillLine BillMaker::line()
{
    const Catalogue &catalogue = Catalogue::instance();
    BillLine line;
    // A few big customers send most of the goods.
    const int consignorCount = catalogue.consignors.size();
    // skew is uniform from 0 to 0.999, and the index is skew squared times 1,500, rounded down.
    // Skew under 0.5, half of the draws, lands in the first 375 consignors, a quarter of the list;
    // the largest index reached is 1,497.
    const double skew = double(pick(1000)) / 1000.0;
    const Party &consignor = catalogue.consignors[int(skew * skew * consignorCount)];
    const Party &consignee = catalogue.consignees[pick(catalogue.consignees.size())];
    line.fhr = consignor.name;
    line.fhrdh = consignor.phone;
    line.shr = consignee.name;
    line.shrdh = consignee.phone;
    line.khdz = consignee.address;
    // The station is the consignee's city, so a line's destination matches its address.
    line.dzmc = text(arrivalStations[consignee.city].name);
    line.zzmc = pick(10) < 3 ? text(transferStations[pick(countOf(transferStations))].name)
                             : QStringLiteral("");
    const Named &item = goods[pick(countOf(goods))];
    line.spmc = text(item.name);
    // One of the five model codes the goods list holds for the item, its initials followed by 001
    // to 005.
    line.spbh
        = text(item.initials) + QStringLiteral("%1").arg(1 + pick(5), 3, 10, QLatin1Char('0'));
    line.sppyzjh = line.spbh;
    line.xhgg = QStringLiteral("");
    line.bzsm = pick(8) == 0 ? text(lineRemarks[pick(countOf(lineRemarks))]) : QStringLiteral("");
    line.sfdyld = pick(100) < 80 ? QStringLiteral("是") : QStringLiteral("否");

    // One line in four carries 10 to 300 pieces; the rest carry 1 to 20.
    line.sl = pick(4) == 0 ? amount(10, 300, 1) : amount(1, 20, 1);
    line.zl = amount(0.01, 12, 0.01);
    const double freight = amount(10, 3000, 0.5);
    // A draw of 0 to 9 puts the freight in xfje, 10 to 16 in tfje, and 17 or 18 in hfje. A 19
    // splits it: xfje takes the floor of half and tfje the rest, so a freight of 25.5 gives 12 and
    // 13.5. In every case yfje adds back to the freight.
    const int mode = pick(20);
    if (mode < 10) {
        line.xfje = freight;
    } else if (mode < 17) {
        line.tfje = freight;
    } else if (mode < 19) {
        line.hfje = freight;
    } else {
        line.xfje = std::floor(freight / 2);
        line.tfje = freight - line.xfje;
    }
    line.yfje = line.xfje + line.tfje + line.hfje;
    // Three lines in ten carry a collected amount of 100 to 50,000 in tens; hjje is the freight
    // plus that amount.
    line.dsje = pick(10) < 3 ? amount(100, 50000, 10) : 0;
    line.hjje = line.yfje + line.dsje;
    return line;
}

// Same order as lineValues and as the insert statement of the data layer bench.
QStringList lineColumns()
{
    return QStringLiteral(
               "ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,zl,"
               "xfje,tfje,hfje,sgdh,fhr,fhrdh,shr,shrdh,zzmc,dzmc,dsje,hjje,yfje,czy,drq,"
               "bzsm,sfdyld,zdmc")
        .split(QLatin1Char(','));
}

QVariantList lineValues(const QVariant &drq, const Bill &bill, const BillLine &line)
{
    const QString empty(QStringLiteral(""));
    return {bill.ddbh, bill.khbh,  bill.khmc, line.khdz,   bill.pyzjh,   empty,     bill.lxdh,
            empty,     line.spbh,  line.spmc, line.xhgg,   line.sppyzjh, empty,     line.sl,
            line.zl,   line.xfje,  line.tfje, line.hfje,   bill.sgdh,    line.fhr,  line.fhrdh,
            line.shr,  line.shrdh, line.zzmc, line.dzmc,   line.dsje,    line.hjje, line.yfje,
            bill.czy,  drq,        line.bzsm, line.sfdyld, bill.zdmc};
}

// Same order as billValues.
QStringList billColumns()
{
    return QStringLiteral(
               "ddbh,khbh,khmc,khdz,pyzjh,lxdh,sl,zl,dsje,yfje,hjje,drq,czy,bzsm,sgdh,zdmc")
        .split(QLatin1Char(','));
}

QVariantList billValues(const QVariant &drq, const Bill &bill)
{
    // The save leaves the header's total weight at 0 and its total empty.
    return {bill.ddbh,
            bill.khbh,
            bill.khmc,
            QStringLiteral(""),
            bill.pyzjh,
            bill.lxdh,
            bill.sl,
            0.0,
            bill.dsje,
            bill.yfje,
            QVariant(QMetaType::fromType<double>()),
            drq,
            bill.czy,
            bill.bzsm,
            bill.sgdh,
            bill.zdmc};
}

// Writes volume.bills bills and volume.lines lines over the two years ending on lastDate, after
// checking that the volume can be numbered.
Summary fillBusinessDatabase(Connection &connection, const Volume &volume, const QDate &lastDate)
{
    if (volume.bills <= 0 || volume.lines < volume.bills)
        throw Error(QStringLiteral("every bill needs at least one line"));
    // Two years back plus a day, so firstDate to lastDate inclusive spans two whole years of 730
    // or 731 days.
    const QDate firstDate = lastDate.addYears(-2).addDays(1);
    const int days = int(firstDate.daysTo(lastDate)) + 1;
    const int operators = BillMaker::operatorCount();
    // Serials have four digits per operator and day. This check keeps the average per operator and
    // day at no more than half of 9,999, leaving room for the random spread. With 730 days and 8
    // operators the limit is 29,197,080 bills.
    if (qint64(volume.bills) > qint64(days) * operators * 9999 / 2)
        throw Error(QStringLiteral("too many bills for the four-digit serials of two years"));

    // Seed 4242 drives the line counts and the operator of each bill; BillMaker has its own
    // generator.
    std::mt19937 random(4242);
    const QVector<int> counts = lineCounts(volume.bills, volume.lines, random);
    BillMaker maker;

    // Master lists, headers and lines all go in one transaction, committed after both batches are
    // finished.
    Transaction transaction(connection);
    insertMasterLists(connection);
    const QSqlDatabase db = connection.database();
    // 50 rows a statement for headers and for lines.
    BatchInsert headers(db, QStringLiteral("dd_ckhzb"), billColumns(), 50);
    BatchInsert lines(db, QStringLiteral("dd_ckmxb"), lineColumns(), 50);

    // Bills are spread evenly over the days; within a day each operator numbers his own bills,
    // so the numbers rise in the order they are stored.
    int next = 0;
    for (int day = 0; day < days; ++day) {
        // end is the running total of bills up to this day, rounded down, so the days share the
        // bills and the last day ends exactly at volume.bills. With 2,000 bills over 730 days,
        // each day gets 2 or 3.
        const int end = int(qint64(volume.bills) * (day + 1) / days);
        const int today = end - next;
        QVector<int> perOperator(operators, 0);
        for (int i = 0; i < today; ++i)
            ++perOperator[int(random() % quint32(operators))];
        const QDate date = firstDate.addDays(day);
        // The connection's own conversion of the date, shared by every header and line of the day.
        const QVariant drq = connection.dateValue(date);
        for (int op = 0; op < operators; ++op) {
            // Serials restart at 1 for each operator and day; next walks the line counts in order,
            // one per bill.
            for (int serial = 1; serial <= perOperator[op]; ++serial) {
                const Bill bill = maker.bill(date, op, serial, counts[next++]);
                headers.add(billValues(drq, bill));
                for (const BillLine &line : bill.lines)
                    lines.add(lineValues(drq, bill, line));
            }
        }
    }
    // Both tails are written before the commit.
    headers.finish();
    lines.finish();
    transaction.commit();

    // Taken from the volume asked for, not counted back.
    Summary summary;
    summary.bills = volume.bills;
    summary.lines = volume.lines;
    summary.firstDate = firstDate;
    summary.lastDate = lastDate;
    return summary;
}

// Reads the counts and date range back from the tables, which also works on a reused file. A
// failed statement or a missing row throws DatabaseError.
Summary summarise(Connection &connection)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    Summary summary;
    if (!query.exec(QStringLiteral("SELECT count(*), min(drq), max(drq) FROM dd_ckhzb"))
        || !query.next())
        throw DatabaseError(query.lastError().text());
    summary.bills = query.value(0).toLongLong();
    summary.firstDate = dateOf(query.value(1));
    summary.lastDate = dateOf(query.value(2));
    if (!query.exec(QStringLiteral("SELECT count(*) FROM dd_ckmxb")) || !query.next())
        throw DatabaseError(query.lastError().text());
    summary.lines = query.value(0).toLongLong();
    return summary;
}

QString sqliteBusinessDatabase(const QString &folder, const Volume &volume, bool *made)
{
    // The name holds the generator version and the volume, so --small gives
    // business-v1-2000-bills-20000-lines.db. An existing file of that name is reused without being
    // read.
    const QString path
        = QDir(folder).absoluteFilePath(QStringLiteral("business-v%1-%2-bills-%3-lines.db")
                                            .arg(generatorVersion)
                                            .arg(volume.bills)
                                            .arg(volume.lines));
    if (made)
        *made = false;
    if (QFileInfo::exists(path))
        return path;

    // Made under another name and renamed when complete.
    const QString partial = path + QStringLiteral(".part");
    // Removes the partial file and the companion files SQLite may leave beside it.
    auto removePartial = [&partial] {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(partial + QLatin1String(suffix));
    };
    // Clears what an earlier build left if it never reached the rename.
    removePartial();
    try {
        schema::createSqliteFile(partial, schema::Database::Business);
        {
            Connection connection(QStringLiteral("benchgen"));
            ConnectionParams params;
            params.engine = Engine::SQLite;
            params.file = partial;
            connection.open(params);
            // A negative cache_size is in KiB, so this gives the fill a cache of 256 MiB.
            connection.executeRaw(QStringLiteral("PRAGMA cache_size=-262144"));
            // Uses the default last date.
            fillBusinessDatabase(connection, volume);
            // Fold the write-ahead log into the file so that the file alone is complete.
            connection.executeRaw(QStringLiteral("PRAGMA journal_mode=DELETE"));
            // Closed, and out of scope, before the rename.
            connection.close();
        }
        if (!QFile::rename(partial, path))
            throw Error(QStringLiteral("cannot rename %1").arg(partial));
    } catch (...) {
        // Any failure removes the partial files and passes the exception on, so the final name is
        // created only by the rename after a full build.
        removePartial();
        throw;
    }
    if (made)
        *made = true;
    return path;
}

bool postgresConfigured()
{
    // Only the host variable decides; port and user have defaults.
    return !qEnvironmentVariableIsEmpty("QUENLOR_TEST_PGHOST");
}

ConnectionParams postgresServer()
{
    ConnectionParams params;
    params.engine = Engine::PostgreSQL;
    params.host = qEnvironmentVariable("QUENLOR_TEST_PGHOST");
    // Port 5432 when the variable is unset or empty; a value that is not a number converts to 0.
    params.port = qEnvironmentVariableIsEmpty("QUENLOR_TEST_PGPORT")
                      ? 5432
                      : qEnvironmentVariableIntValue("QUENLOR_TEST_PGPORT");
    params.user = qEnvironmentVariable("QUENLOR_TEST_PGUSER", QStringLiteral("postgres"));
    // The server's postgres database, from which other databases are created and dropped.
    params.database = QStringLiteral("postgres");
    return params;
}

ScratchPostgresDatabase::ScratchPostgresDatabase(const QString &prefix)
{
    // A database name cannot be bound as a parameter; ours is made of letters, digits and '_'.
    QString safe;
    // Keeps ASCII letters, digits and underscores, lowercased, so a prefix of My-Bench becomes
    // mybench; an empty result falls back to bench.
    for (const QChar c : prefix) {
        if ((c.isLetterOrNumber() || c == QLatin1Char('_')) && c.unicode() < 128)
            safe += c.toLower();
    }
    // The process id gives runs at the same time different names.
    m_name = QStringLiteral("%1_%2")
                 .arg(safe.isEmpty() ? QStringLiteral("bench") : safe)
                 .arg(QCoreApplication::applicationPid());
    {
        // The admin connection lives in this block only. A database already under this name is
        // dropped before the new one is made.
        Connection admin(QStringLiteral("benchadmin"));
        admin.open(postgresServer());
        admin.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
        admin.executeRaw(QStringLiteral("CREATE DATABASE ") + m_name);
    }
    try {
        Connection setup(QStringLiteral("benchsetup"));
        setup.open(params());
        // If installing the schema fails, the new database is dropped and the error passed on.
        schema::install(setup, schema::Database::Business);
    } catch (...) {
        drop(m_name);
        throw;
    }
}

ScratchPostgresDatabase::~ScratchPostgresDatabase()
{
    // drop swallows its own errors, so destruction does not throw.
    drop(m_name);
}

void ScratchPostgresDatabase::drop(const QString &name)
{
    try {
        Connection admin(QStringLiteral("benchadmin"));
        admin.open(postgresServer());
        // WITH (FORCE) ends other sessions still connected to the database, which would otherwise
        // make the drop fail.
        admin.executeRaw(QStringLiteral("DROP DATABASE IF EXISTS ") + name
                         + QStringLiteral(" WITH (FORCE)"));
    } catch (...) {
        // Leaving a stray database behind must not hide the error of the run itself.
    }
}

ConnectionParams ScratchPostgresDatabase::params() const
{
    // The same server, with the scratch database in place of postgres.
    ConnectionParams params = postgresServer();
    params.database = m_name;
    return params;
}

void print(const QString &text)
{
    // Flushed after every line, so output appears as it happens even when piped.
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Sorts a copy, so the caller's order is kept. An empty list gives 0 and an even count gives the
// mean of the middle two: 1, 3, 4, 9 gives 3.5.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double milliseconds(const std::function<void()> &body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    // Nanoseconds divided by a million keep fractions of a millisecond.
    return timer.nsecsElapsed() / 1e6;
}

QString ms(double value)
{
    // Right-aligned in nine characters with one decimal so printed columns line up: 123.4 prints
    // as four spaces, 123.4 and ms.
    return QStringLiteral("%1 ms").arg(value, 9, 'f', 1);
}

void check(bool ok, const QSqlQuery &query)
{
    // Throws what statementError makes of the query's last error.
    if (!ok)
        throw statementError(query.lastError());
}

// A program folder with its settings and a fresh local file, and the data module over the
// business database.
void openDataModule(const QString &folderName, const ConnectionParams &server)
{
    // The folder under the work folder is removed and made again, so every call starts from an
    // empty folder.
    const QString folder = QDir(workFolder()).absoluteFilePath(folderName);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder + QStringLiteral("/dat")))
        throw Error(QStringLiteral("cannot create %1").arg(folder));
    const QDir dir(folder);
    // A new local database file inside dat.
    schema::createSqliteFile(dir.absoluteFilePath(QStringLiteral("dat/drelmdemo.db")),
                             schema::Database::Local);
    // Both globals are replaced, and the earlier objects are deleted first.
    delete GlobalSettings;
    GlobalSettings = new TGlobal(dir.absoluteFilePath(QStringLiteral("quenlor.ini")));
    // SQLite needs no host, so the server name stays the loopback address; PostgreSQL takes the
    // given host.
    QString serverName = QStringLiteral("127.0.0.1");
    if (server.engine == Engine::SQLite) {
        GlobalSettings->database.engine = QStringLiteral("sqlite");
        GlobalSettings->database.sqliteFile = server.file;
    } else {
        GlobalSettings->database.engine = QStringLiteral("postgres");
        GlobalSettings->database.port = server.port;
        GlobalSettings->database.database = server.database;
        GlobalSettings->database.user = server.user;
        serverName = server.host;
    }
    GlobalSettings->server_name = serverName;
    delete dbhouse;
    dbhouse = new Tdbhouse();
    // The local database first, then the server under the name stored in the settings.
    dbhouse->openLocal();
    dbhouse->openServer(serverName);
}

void closeDataModule()
{
    // Set to null after deletion, so a later openDataModule does not delete the same objects
    // twice.
    delete dbhouse;
    dbhouse = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
}

} // namespace benchdata
