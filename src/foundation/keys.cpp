/*
 * Makes and checks brace-wrapped upper-case keys, counts substrings and draws random numbers from
 * one process-wide generator, which starts from a fixed seed until SeedRandom reseeds it.
 */
#include "keys.h"

#include "AppError.h"
#include "clsGUID.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <random>

namespace {
std::mt19937_64& Generator()
{
    static std::mt19937_64 gen(0x5eed);
    return gen;
}
}

QString GetGUID()
{
    return PassUp("GetGUID", [] { return clsGUID().CreateGUID(); });
}

bool CheckGUID(const QString& text)
{
    return PassUp("CheckGUID", [&] {
        static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
            QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}")));
        // Upper-casing first lets lower-case hex digits pass; the anchored pattern must cover the
        // whole text.
        return pattern.match(text.toUpper()).hasMatch();
    });
}

int CountOccurencies(const QString& s, const QString& f)
{
    return PassUp("CountOccurencies", [&] {
        // An empty f would be found again at the same place, and the loop would never end.
        if (f.isEmpty())
            return 0;
        int count = 0;
        // Each search resumes after the whole match, so "aaaa" holds "aa" twice, not three times.
        for (qsizetype at = s.indexOf(f); at >= 0; at = s.indexOf(f, at + f.size()))
            ++count;
        return count;
    });
}

void SeedRandom()
{
    // Seeded once: re-seeding from the clock on every draw repeats numbers within one tick.
    std::random_device device;
    std::seed_seq seq{std::uint64_t(QDateTime::currentMSecsSinceEpoch()), std::uint64_t(device()),
                      std::uint64_t(device())};
    Generator().seed(seq);
}

void SeedRandom(quint64 seed) { Generator().seed(seed); }

double Rnd()
{
    return std::generate_canonical<double, 53>(Generator());
}

short GetRandom(long lo, long hi)
{
    return PassUp("GetRandom", [&] {
        double r = Rnd();
        // For lo 1 and hi 6, r*6 floors to 0..5, and adding 1 gives 1..6.
        return short(std::floor(r * double(hi - lo + 1)) + double(lo));
    });
}
