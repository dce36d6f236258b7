#include <gtest/gtest.h>

#include "codelist.h"

TEST(CodeList, RemoveCode) {
    struct Case {
        QString list, code, after;
        bool found;
    };
    const Case cases[] = {
        {"('a')", "a", "", true},
        {"('a','b')", "a", "('b')", true},
        {"('a','b')", "b", "('a')", true},
        {"('a','b','c')", "b", "('a','c')", true},
        {"('011')", "01", "('011')", false},
        {"", "a", "", false},
        {"('a','a')", "a", "('a')", true},
    };
    for (const Case& c : cases) {
        QString list = c.list;
        EXPECT_EQ(RemoveCodeFromList(list, c.code), c.found) << c.list.toStdString();
        EXPECT_EQ(list, c.after) << c.list.toStdString();
    }
}

TEST(CodeList, AddCode) {
    struct Case {
        QString list, code, after;
    };
    const Case cases[] = {
        {"", "a", "('a')"},
        {"('a')", "a", "('a')"},
        {"('a')", "b", "('a','b')"},
        {"('011')", "01", "('011','01')"},
    };
    for (const Case& c : cases) {
        QString list = c.list;
        AddCodeToList(list, c.code);
        EXPECT_EQ(list, c.after) << c.list.toStdString();
    }
}

TEST(CodeList, StrictParsingRejectsWhatTheProgramNeverWrites) {
    QStringList codes;
    EXPECT_TRUE(ParseCodeList("", &codes));
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_TRUE(ParseCodeList("('01 0000','A')", &codes));
    EXPECT_EQ(codes, QStringList({"01 0000", "A"}));
    for (const char* bad : {"()", "('a'", "'a')", "('a',)", "('a' ,'b')", "('')", "(a)",
                            "('a');DROP TABLE x", "('a','b''c')", "('a,b')", "x"}) {
        EXPECT_FALSE(ParseCodeList(bad)) << bad;
    }
}

TEST(CodeList, BuilderAndCodesOfAgree) {
    CodeListBuilder b;
    EXPECT_EQ(b.finish(), "");
    for (const char* c : {"1", "10", "100"}) {
        b.add(c);
    }
    const QString list = b.finish();
    EXPECT_EQ(list, "('1','10','100')");
    EXPECT_EQ(CodesOf(list), QStringList({"1", "10", "100"}));
    EXPECT_TRUE(CodeSetOf(list).contains("10"));
    EXPECT_FALSE(CodeSetOf("('100')").contains("10"));
}
