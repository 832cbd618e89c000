#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>

// Median and worst of a set of measurements, for the printed figures.
struct Spread
{
    double median = 0;
    double worst = 0;
    qsizetype count = 0;

    static Spread of(QList<double> values)
    {
        Spread spread;
        spread.count = values.size();
        if (values.isEmpty())
            return spread;
        std::sort(values.begin(), values.end());
        spread.median = values[values.size() / 2];
        spread.worst = values.last();
        return spread;
    }
};
