#pragma once

#include <QString>

// Why the list could not be saved when the program last ended with nobody to
// tell (a log-off, a request to terminate), kept in the user's data folder
// for the next start to show.
void rememberUnsavedList(const QString &why);

// The reason kept by the last run, or nothing; it is then forgotten.
QString takeUnsavedListNote();
