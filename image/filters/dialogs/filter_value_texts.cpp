/*
 * Turns integer slider positions into the texts shown beside filter sliders, and converts between
 * slider positions and contrast or gamma values. Decimal texts use the default locale's decimal
 * separator with no group separators.
 */
#include "image/filters/dialogs/filter_value_texts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "image/core/messages.h"
#include "image/filters/filter_tables.h"

namespace qv {

namespace {

QString Signed(int position, const QString& unit) {
  // At zero the sign comes from message 82. A negative number already carries its own minus, so it
  // gets no prefix.
  QString sign = position > 0    ? QStringLiteral("+")
                 : position == 0 ? QString::fromStdString(GetMessage(82))
                                 : QString();
  return sign + QString::number(position) + unit;
}

// Two decimals with the platform's decimal separator.
QString TwoDecimals(double v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(v, 'f', 2);
}

}  // namespace

QString PercentText(int position) {
  return Signed(position, QStringLiteral("%"));
}

QString DegreesText(int position) {
  return Signed(position, QString::fromStdString(GetMessage(83)));
}

QString PowerOfFiveText(int position) {
  return TwoDecimals(RoundedPowerOfFive(position));
}

QString HundredthsText(int position) {
  return TwoDecimals(position / 100.0);
}

QString PlainPercentText(int position) {
  return QString::number(position) + QStringLiteral("%");
}

double RoundedPowerOfFive(int position) {
  // Rounding to hundredths makes the read-back value match the two-decimal text: position 50 gives
  // 5^0.5 ≈ 2.236, which reads back as 2.24.
  return std::nearbyint(PowerOfFive(position) * 100) / 100;
}

int PowerOfFivePosition(double value) {
  // NaN counts as the neutral value rather than reaching an undefined conversion.
  double x = std::isnan(value) ? 1.0 : std::clamp(value, 0.2, 5.0);
  // Example: 2.0 gives ln 2 · 100 / ln 5 ≈ 43.07, so position 43.
  double p = std::nearbyint(std::log(x) * 100 / std::log(5.0));
  return static_cast<int>(std::clamp(p, -100.0, 100.0));
}

}  // namespace qv
