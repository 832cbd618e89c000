/*
 * Checks how the pause typed as text in seconds becomes the unsigned 32-bit number of milliseconds
 * handed to the timer. One table covers the accepted notations, the fallback for other text and
 * the wrap-around of large values; pause() makes one comparison per row.
 */
#include "browsing/Pause.h"
#include "platform/WholeNumber.h"

#include <QTest>

class TestWholeNumber : public QObject
{
    Q_OBJECT
private slots:
    void pause_data();
    void pause();
};

void TestWholeNumber::pause_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("timerInterval"); // the pause as the timer receives it

    QTest::newRow("zero stalls") << "0" << 0u;
    QTest::newRow("minus one") << "-1" << 4294966296u;
    // Text that is not a whole number gives 10000, a pause of ten seconds.
    QTest::newRow("letters") << "abc" << 10000u;
    QTest::newRow("empty") << "" << 10000u;
    // Blanks are skipped in front but not tolerated behind.
    QTest::newRow("leading blank") << " 5" << 5000u;
    QTest::newRow("trailing blank") << "5 " << 10000u;
    QTest::newRow("plus") << "+5" << 5000u;
    QTest::newRow("leading zeros") << "007" << 7000u;
    // Hexadecimal takes $, x or 0x in either case, without a sign: $10 is 16, hence 16000.
    QTest::newRow("dollar hex") << "$10" << 16000u;
    QTest::newRow("0x hex") << "0x10" << 16000u;
    QTest::newRow("x hex") << "x10" << 16000u;
    QTest::newRow("0X hex upper digits") << "0XfF" << 255000u;
    QTest::newRow("X hex") << "X1" << 1000u;
    QTest::newRow("sign before prefix") << "-$10" << 10000u;
    QTest::newRow("plus before prefix") << "+0x10" << 10000u;
    QTest::newRow("decimal point") << "1.5" << 10000u;
    // The product is kept modulo 2^32: 2147483647 * 1000 is 500 * 2^32 - 1000, which leaves
    // 4294966296, the same as for -1.
    QTest::newRow("int max wraps") << "2147483647" << 4294966296u;
    QTest::newRow("out of range") << "2147483648" << 10000u;
    // 4294968000 - 4294967296 = 704.
    QTest::newRow("product wraps") << "4294968" << 704u;
    QTest::newRow("int min wraps to zero") << "-2147483648" << 0u;
    QTest::newRow("below int min") << "-2147483649" << 10000u;
    QTest::newRow("eight F digits are -1") << "$FFFFFFFF" << 4294966296u;
    QTest::newRow("hex beyond 32 bits") << "$100000000" << 10000u;
    // Nine digits are fine here, because the value and not the digit count decides.
    QTest::newRow("hex with leading zeros") << "$000000010" << 16000u;
    QTest::newRow("blanks only") << "   " << 10000u;
    QTest::newRow("tab before") << "\t5" << 10000u;
    QTest::newRow("sign alone") << "-" << 10000u;
    QTest::newRow("prefix alone") << "0x" << 10000u;
    QTest::newRow("dollar alone") << "$" << 10000u;
    QTest::newRow("exponent") << "1e3" << 10000u;
    QTest::newRow("full-width digit") << QStringLiteral("\uFF15") << 10000u;
    QTest::newRow("blank after sign") << "- 5" << 10000u;
    QTest::newRow("blanks then hex") << "  $b" << 11000u;
    QTest::newRow("hex digit in decimal") << "1a" << 10000u;
}

void TestWholeNumber::pause()
{
    QFETCH(QString, text);
    QFETCH(quint32, timerInterval);
    QCOMPARE(static_cast<quint32>(pauseMs(text)), timerInterval);
}

QTEST_APPLESS_MAIN(TestWholeNumber)
#include "tst_WholeNumber.moc"
