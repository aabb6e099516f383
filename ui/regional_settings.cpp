// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/regional_settings.h"

namespace ui {
namespace {

// An empty value means the system's own. A scoped object fills it for its lifetime.
std::optional<QLocale> fixedLocale;
std::optional<QDateTime> fixedMoment;

} // namespace

QLocale regionalSettings()
{
    return fixedLocale.value_or(QLocale::system());
}

QDateTime now()
{
    return fixedMoment ? *fixedMoment : QDateTime::currentDateTime();
}

// Keeping the previous value lets scopes nest: an inner scope restores the outer one's setting,
// and the outer scope restores the system's.
ScopedRegionalSettings::ScopedRegionalSettings(const QLocale& replacement) : previous_(fixedLocale)
{
    fixedLocale = replacement;
}

ScopedRegionalSettings::~ScopedRegionalSettings()
{
    fixedLocale = previous_;
}

ScopedClock::ScopedClock(const QDateTime& moment) : previous_(fixedMoment)
{
    fixedMoment = moment;
}

ScopedClock::~ScopedClock()
{
    fixedMoment = previous_;
}

} // namespace ui
