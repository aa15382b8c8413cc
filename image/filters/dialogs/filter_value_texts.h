// The texts the filter dialogs show beside their sliders, from a slider position.
#pragma once

#include <QString>

namespace qv {

// "+25%", "±0%", "-40%".
QString PercentText(int position);
// "+15°", "±0°", "-90°".
QString DegreesText(int position);
// 5^(p/100) with two decimals: "0.20" .. "1.00" .. "5.00".
QString PowerOfFiveText(int position);
// p / 100 with two decimals: "0.75", "2.50".
QString HundredthsText(int position);
// "50%", without a sign.
QString PlainPercentText(int position);

// 5^(p/100) rounded to two decimals: what Contrast and Gamma read back.
double RoundedPowerOfFive(int position);
// The slider position of a contrast or gamma value: x limited to 0.2..5, then
// round(ln x * 100 / ln 5) limited to -100..100.
int PowerOfFivePosition(double value);

}  // namespace qv
