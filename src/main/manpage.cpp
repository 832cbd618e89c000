// Writes the manual page: its template with the options' entries put in for
// the line that says where they go, from the table that --help shows, so that
// the two cannot part.
//
//   forumkeeper_manpage TEMPLATE OUTPUT

#include "main/CommandLine.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: forumkeeper_manpage TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    QFile input(QFile::decodeName(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "forumkeeper_manpage: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray page = input.readAll();
    const QByteArray place = ".\\\" the options, from the program's table\n";
    if (!page.contains(place)) {
        std::fprintf(stderr, "forumkeeper_manpage: %s says nowhere where the options go\n",
                     argv[1]);
        return 1;
    }
    page.replace(place, manPageOptions().toUtf8());
    QSaveFile output(QFile::decodeName(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(page) != page.size() ||
        !output.commit()) {
        std::fprintf(stderr, "forumkeeper_manpage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
