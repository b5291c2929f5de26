// What a start finds wrong in a database, and what it makes there.
#include "host/database/ColumnTypes.h"
#include "host/process/Console.h"
#include "tests/database/Fixture.h"

namespace database {
namespace {

class Schemas : public Sinks {
protected:
    // The table's name in statements.
    std::string name(const std::string& table) const { return (isPostgres() ? "\"public\".\"" : "\"") + table + '"'; }
    Texts problems() const { return host::databaseProblems(settings, *type); }
};
INSTANTIATE_TEST_SUITE_P(Of, Schemas, testing::Values("sqlite", "postgresql"));

// One fault a table, in the sentence that a user gets.
TEST_P(Schemas, EachFaultHasItsSentence) {
    const std::string real = isPostgres() ? "double precision" : "REAL";
    const std::string begin = "CREATE TABLE \"Trades\" (\"Symbol\" TEXT PRIMARY KEY, \"Shares\" ";
    const struct {
        std::string table;
        std::string sentence;
    } rows[] = {
        {begin + "BIGINT, \"Price\" DOUBLE PRECISION, \"Desk\" TEXT NOT NULL DEFAULT 'x');", ""},
        {"CREATE TABLE \"Trades\" (\"Symbol\" TEXT, \"Shares\" INTEGER, \"Price\" DOUBLE PRECISION); "
         "CREATE UNIQUE INDEX one ON \"Trades\" (\"Symbol\");",
         ""},
        {"CREATE TABLE \"Trades\" (\"Old\" TEXT PRIMARY KEY, \"Shares\" INTEGER, \"Price\" DOUBLE PRECISION); "
         "ALTER TABLE \"Trades\" RENAME COLUMN \"Old\" TO \"Symbol\";",
         ""},
        {begin + "INTEGER);", "The table \"Trades\" lacks the column \"Price\" for float; add it: ALTER TABLE " + name("Trades") +
                                  " ADD COLUMN \"Price\" " + real + '.'},
        {begin + "INTEGER, \"Price\" NUMERIC(10,1));", "The column \"Price\" of \"Trades\" is " +
                                                           std::string(isPostgres() ? "numeric" : "NUMERIC") +
                                                           "(10,1), which would round float; it needs " + real + '.'},
        {begin + "INTEGER, \"Price\" BYTEA);",
         isPostgres() ? "The column \"Price\" of \"Trades\" is bytea, which does not take float; it needs double precision."
                      : "The column \"Price\" of \"Trades\" is BYTEA, which would round float; it needs REAL."},
        {begin + "INTEGER, \"Price\" DOUBLE PRECISION, \"Desk\" TEXT NOT NULL);",
         "The column \"Desk\" of \"Trades\" is not in the stream, must not be null and has no default: no row could be written."},
        {begin + "INTEGER GENERATED ALWAYS AS (1) STORED, \"Price\" DOUBLE PRECISION);",
         "The column \"Shares\" of \"Trades\" is computed by the database and cannot be written."},
        {"CREATE TABLE \"Trades\" (\"Symbol\" TEXT, \"Shares\" INTEGER, \"Price\" DOUBLE PRECISION, UNIQUE (\"Symbol\", \"Shares\")); "
         "CREATE UNIQUE INDEX some ON \"Trades\" (\"Symbol\") WHERE \"Shares\" > 0; CREATE UNIQUE INDEX lower ON \"Trades\" "
         "(lower(\"Symbol\"));",
         "mode = \"apply\" needs a unique index on exactly (\"Symbol\"); the table \"Trades\" has none."},
        {begin + "INTEGER, \"Price\" DOUBLE PRECISION); CREATE TABLE kel_ledger (source TEXT, epoch INTEGER, ids TEXT, at TEXT);",
         "The table " + name("kel_ledger") +
             " is not the sink's own: it lacks the column \"old\"; rename it, or choose another place for the sink."},
    };
    for (const auto& [table, sentence] : rows) {
        ask("DROP TABLE IF EXISTS \"Trades\"; DROP TABLE IF EXISTS kel_ledger;" + table);
        EXPECT_EQ(problems(), sentence.empty() ? Texts() : Texts{sentence}) << table;
        EXPECT_EQ(failureOf([&] { open(); }), sentence.empty() ? "none" : sentence);
    }
}

TEST_P(Schemas, AStrictColumnTakesItsOwnTypeAlone) {
    if (isPostgres()) GTEST_SKIP() << "every column of PostgreSQL does";
    const std::string columns = "(\"Symbol\" TEXT PRIMARY KEY, \"Shares\" BLOB, \"Price\" ANY)";
    ask("CREATE TABLE \"Trades\" " + columns + ';');
    EXPECT_EQ(problems(), Texts());
    ask("DROP TABLE \"Trades\"; CREATE TABLE \"Trades\" " + columns + " STRICT;");
    EXPECT_EQ(problems(), Texts{"The column \"Shares\" of \"Trades\" is BLOB, which does not take integer; it needs INTEGER."});
}

TEST_P(Schemas, TheSettingsMayBeWhatIsWrong) {
    const std::string made = isPostgres()
                                 ? "\"Symbol\" text NOT NULL, \"Shares\" integer, \"Price\" double precision, PRIMARY KEY (\"Symbol\"))"
                                 : "\"Symbol\" TEXT NOT NULL, \"Shares\" INTEGER, \"Price\" REAL, PRIMARY KEY (\"Symbol\")) STRICT";
    settings.create = false;
    ASSERT_EQ(problems().size(), 3U);
    EXPECT_EQ(problems()[0], "The table " + name("Trades") + " does not exist; set sink.create, or create it: CREATE TABLE " +
                                 name("Trades") + " (" + made + '.');
    EXPECT_NE(failureOf([&] { open(); }), "none");
    settings.create = true;
    EXPECT_EQ(problems(), Texts()) << "they are made by a start";
    EXPECT_EQ(ask(isPostgres() ? "SELECT count(*) FROM pg_tables WHERE schemaname = 'public';" : "SELECT count(*) FROM sqlite_schema;"),
              "0\n");
    settings.table = "kel_rejected";
    EXPECT_EQ(problems(), Texts{"sink.table is \"kel_rejected\", a table of the sink's own; it must be another."});
    settings.table = std::string(64, 't');
    EXPECT_EQ(problems().size(), isPostgres() ? 1U : 0U);
    settings.table = "Trades";
    type = std::make_unique<host::RowType>("Trades",
                                           std::vector<host::Column>{{"a", DataTypes::kString, false}, {"A", DataTypes::kString, false}});
    EXPECT_EQ(problems(),
              isPostgres()
                  ? Texts{"mode = \"apply\" needs key columns; the stream has none."}
                  : Texts({"mode = \"apply\" needs key columns; the stream has none.",
                           "stream.columns has \"a\" and \"A\", which are one name to SQLite; every name must be different there."}));
    settings.mode = SinkMode::kAppend;
    type = std::make_unique<host::RowType>("Trades", std::vector<host::Column>{{"a", DataTypes::kString, false}});
    const struct {
        const char* url;
        const char* sentence;
    } rows[] = {
        {"mysql://host/db",
         "sink.url is \"mysql://host/db\", which is no database that is known here; it is sqlite:FILE or postgresql://USER@HOST/DATABASE."},
        {"sqlite:", "sink.url is \"sqlite:\", which names no file; it is sqlite:FILE."},
        {"sqlite:/nowhere/x.db", "The database file /nowhere/x.db cannot be opened: there is no folder /nowhere."},
        {"postgresql:///?host=/nowhere", "The database does not answer (no such file or directory)."},
        {"postgresql://u:sec%zzret@h/x",
         "sink.url is no URL of PostgreSQL; it is postgresql://USER@HOST:PORT/DATABASE, with % and two hexadecimal digits for what is "
         "special in its parts."},
    };
    for (const auto& [url, sentence] : rows) {
        settings.url = url;
        EXPECT_EQ(problems(), Texts{sentence});
    }
    EXPECT_EQ(host::shown("postgresql://user:secret@host/db?password=x"), "postgresql://user:***@host/db?password=***");
}

// Each type of the server into columns that a database may have for it: e exact, r rounds, w wrong.
TEST(ColumnFits, AreWhatTheDatabaseDoes) {
    const auto decimal = DataTypes::createFixedDecimal(10, 2);
    const struct {
        unsigned int type;
        host::DatabaseKind kind;
        std::string fits;
    } rows[] = {
        {DataTypes::kInt16, host::DatabaseKind::kPostgres, "e:smallint e:integer e:bigint r:real w:text w:numeric(5,0)"},
        {DataTypes::kLong, host::DatabaseKind::kPostgres, "e:bigint w:integer r:double precision"},
        {DataTypes::kFloat, host::DatabaseKind::kPostgres, "e:double precision r:real r:numeric(20,10) w:text"},
        {DataTypes::kString, host::DatabaseKind::kPostgres, "e:text e:varchar(1) w:character(3) w:bytea"},
        {DataTypes::kDate, host::DatabaseKind::kPostgres, "e:timestamp(0) e:timestamp e:timestamptz(0) r:date w:text"},
        {DataTypes::kTimestamp, host::DatabaseKind::kPostgres, "e:timestamp(3) e:timestamptz r:timestamp(2) r:timestamptz(0)"},
        {DataTypes::kBigdatetime, host::DatabaseKind::kPostgres, "e:timestamp(6) r:timestamp(5)"},
        {DataTypes::kTime, host::DatabaseKind::kPostgres, "e:time(0) e:time w:timetz"},
        {DataTypes::kInterval, host::DatabaseKind::kPostgres, "e:bigint e:interval e:interval(6) r:interval(3) w:integer"},
        {DataTypes::kMoney, host::DatabaseKind::kPostgres,
         "e:numeric(19,4) e:numeric e:numeric(20,5) r:numeric(19,5) r:numeric(30,2) r:double precision w:money"},
        {decimal, host::DatabaseKind::kPostgres, "e:numeric(10,2) e:numeric(12,4) r:numeric(10,3) r:numeric(10)"},
        {DataTypes::kBoolean, host::DatabaseKind::kPostgres, "e:boolean w:integer"},
        {DataTypes::kBinary, host::DatabaseKind::kPostgres, "e:bytea w:text"},
        {DataTypes::kLong, host::DatabaseKind::kSqlite, "e:INTEGER e:bigint e:NUMERIC e:BLOB e:ANY r:REAL w:TEXT"},
        {DataTypes::kFloat, host::DatabaseKind::kSqlite, "e:REAL e:double precision e:BLOB r:NUMERIC r:INTEGER w:varchar(5)"},
        {decimal, host::DatabaseKind::kSqlite, "e:TEXT e:varchar(40) e:BLOB r:decimal(10,2) r:REAL"},
        {DataTypes::kBinary, host::DatabaseKind::kSqlite, "e:BLOB e:ANY w:TEXT w:REAL"},
        {DataTypes::kBoolean, host::DatabaseKind::kSqlite, "e:INTEGER e:boolean w:TEXT"},
    };
    for (const auto& [type, kind, fits] : rows) {
        for (size_t at = 0; at < fits.size();) {
            size_t end = fits.find(' ', at);
            while (end != std::string::npos && fits[end + 2] != ':') end = fits.find(' ', end + 1);
            const std::string column = fits.substr(at + 2, end == std::string::npos ? end : end - at - 2);
            EXPECT_EQ("erw"[static_cast<int>(host::fitOf(kind, type, host::databaseType(column)))], fits[at]) << type << ' ' << column;
            at = end == std::string::npos ? fits.size() : end + 1;
        }
    }
}

}  // namespace
}  // namespace database
