// Building a new calibration curve from the probes' sweeps.
#include "devicesetup/NewCurve.h"

#include "devicesetup/SweepMath.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Builds a calibration curve from sweeps measured on probes of known reference value.
// BuildNewCurve puts the usable sweeps in reference order, then reads them all at one frequency
// index or each at its own minimum, which gives one probe point per sweep. Monotonic points are
// extended to the measuring range, pulled inside the FI limits at the ends and joined by Bezier
// points. Slopes and quality texts come from the corner points, so they must be taken before the
// pull and the smoothing. A step that fails returns early with a fault, which NewCurveFaultText
// puts into words.
double NewCurveSlope(const NewCurvePoint& a, const NewCurvePoint& b)
{
    return FiniteRatio(a.y, b.y, a.x, b.x);
}

// A whole number as text, truncated toward zero, with all its digits.
std::string TruncText(double v)
{
    if (!std::isfinite(v))
        return "0";
    return TruncatedText(v);
}

// Strict monotony of the probes' sweep minima in order: every difference of
// the same sign as the first and none 0.
bool StrictlyMonotonic(const std::vector<double>& v)
{
    bool rising = false;
    for (size_t j = 1; j < v.size(); ++j) {
        const double d = v[j] - v[j - 1];
        if (d == 0)
            return false;
        if (j == 1)
            rising = d > 0;
        else if ((d > 0) != rising)
            return false;
    }
    return true;
}

// Monotony of the FI at one frequency: the first difference sets the
// direction (rising when above 0), and only a later difference on the other
// side breaks it. Two probes always agree with themselves, so the curve
// through them is built even when their FI are equal.
bool MonotonicAtFrequency(const std::vector<double>& v)
{
    bool rising = false;
    for (size_t j = 1; j < v.size(); ++j) {
        // A difference of 0 counts as not rising, so the order matters: 5, 5, 3 passes as falling,
        // while 3, 5, 5 fails at its second step.
        const bool up = v[j] - v[j - 1] > 0;
        if (j == 1)
            rising = up;
        else if (up != rising)
            return false;
    }
    return true;
}

// The probe points with a point at each end of the measuring range that
// they do not reach; with three or more points the extension's slope
// follows the ratio of the two end segments.
void ExtendToRange(const std::vector<NewCurvePoint>& p, double from, double to, bool enough,
                   std::vector<NewCurvePoint>& curve)
{
    // Needs at least two points in rising x, because p[1] and p[n - 2] are read unconditionally;
    // p[2] and p[n - 3] are read only with enough set, which therefore requires three.
    const size_t n = p.size();
    // The ratio test divides by the end segment's slope; a flat end keeps
    // the plain extension.
    auto factor = [enough](double inner, double end) {
        if (!enough || end == 0)
            return 1.0;
        // Carries the bend on: an end segment steeper than its neighbour is extended with double
        // its slope, otherwise with half. Inner slope 2 and end slope 4 give a ratio of 0.5 and so
        // the factor 2.
        return inner / end < 1 ? 2.0 : 0.5;
    };
    if (p[0].x > from) {
        const double s0 = NewCurveSlope(p[0], p[1]);
        const double f = factor(enough ? NewCurveSlope(p[1], p[2]) : 0, s0);
        // With from = 0 and probes (1, 10), (2, 14), (3, 16), s0 is 4 and f is 2, so the added
        // point is (0, 2).
        curve.push_back({from, (from - p[0].x) * s0 * f + p[0].y});
    }
    curve.insert(curve.end(), p.begin(), p.end());
    if (p[n - 1].x < to) {
        const double sN = NewCurveSlope(p[n - 2], p[n - 1]);
        const double f = factor(enough ? NewCurveSlope(p[n - 3], p[n - 2]) : 0, sN);
        curve.push_back({to, (to - p[n - 1].x) * sN * f + p[n - 1].y});
    }
}

// The smoothing points of every segment; d lists the slopes, the first and
// the last three times, the others twice.
std::vector<NewCurvePoint> SmoothingPoints(const std::vector<NewCurvePoint>& c, const std::vector<double>& d)
{
    std::vector<NewCurvePoint> out;
    const size_t segments = c.size() - 1;
    auto add = [&out](const NewCurvePoint& p0, const std::vector<NewCurvePoint>& q, const NewCurvePoint& p1, double step) {
        // The parameter values 0 and 1 are left out, because they would repeat the corner points
        // that the curve already holds. A step of 0.25 yields three points, 0.2 yields four.
        for (int k = 1; k * step < 1; ++k)
            out.push_back(BezierPoint(p0, q, p1, k * step));
    };
    for (size_t i = 1; i <= segments; ++i) {
        const NewCurvePoint& p0 = c[i - 1];
        const NewCurvePoint& p1 = c[i];
        const bool first = i == 1, last = i == segments;
        // An end segment has a neighbour on one side only, so no pair of tangents exists for it.
        // It stays straight unless its outer entry in d is 0; in a curve of one segment the front
        // entry is looked at first.
        if (first || last) {
            // An end pulled into the FI range leaves (first) or reaches
            // (last) the curve with zero slope: the control point lies level
            // with that end, above or below the segment's other end.
            if (first && d.front() == 0)
                add(p0, {{p1.x, p0.y}}, p1, 0.25);
            else if (last && d.back() == 0)
                add(p0, {{p0.x, p1.y}}, p1, 0.25);
            continue;
        }
        // The repeated slopes make these indexes work. Four segments give d = s1 s1 s1 s2 s2 s3 s3
        // s4 s4 s4; for i = 2, m0 is the middle of s1 and s2, m is s2 itself, and m1 is the middle
        // of s2 and s3. So m0 and m1 are the tangents at p0 and p1.
        const double m0 = FiniteMidpoint(d[2 * i - 2], d[2 * i - 1]);
        const double m = FiniteMidpoint(d[2 * i - 1], d[2 * i]);
        const double m1 = FiniteMidpoint(d[2 * i], d[2 * i + 1]);
        const double dy = p1.y - p0.y;
        // A segment flatter or steeper than both its tangents has to bend twice, which takes a
        // cubic with two control points. Each lies on its end's tangent, a third of the rise away
        // from that end.
        if ((m < m0 && m < m1) || (m > m0 && m > m1)) {
            // A tangent of 0 has no point a third of the rise along it.
            if (m0 == 0 || m1 == 0)
                continue;
            add(p0, {{p0.x + dy / (3 * m0), p0.y + dy / 3}, {p1.x - dy / (3 * m1), p1.y - dy / 3}}, p1, 0.2);
        } else if ((m0 > m && m > m1) || (m0 < m && m < m1)) {
            // The segment bends one way, so a single control point does: the crossing of the two
            // end tangents. m0 and m1 lie strictly on either side of m, so the divisor is not 0.
            // For (0, 0), (1, 2), m0 = 1 and m1 = 3 the crossing is (0.5, 0.5). A segment whose
            // slope equals a tangent gets no points and stays straight.
            const double x = (p0.y - p1.y + p1.x * m1 - p0.x * m0) / (m1 - m0);
            add(p0, {{x, (x - p0.x) * m0 + p0.y}}, p1, 0.25);
        }
    }
    return out;
}

bool AllFinite(const std::vector<NewCurvePoint>& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const NewCurvePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

} // namespace

NewCurvePoint BezierPoint(const NewCurvePoint& p0, const std::vector<NewCurvePoint>& q, const NewCurvePoint& p1, double t)
{
    const double u = 1 - t;
    // One control point gives the quadratic form; otherwise q[0] and q[1] are both read, so q must
    // never be empty. At t = 0.5 the quadratic weights are 0.25, 0.5 and 0.25.
    if (q.size() == 1)
        return {u * u * p0.x + 2 * t * u * q[0].x + t * t * p1.x, u * u * p0.y + 2 * t * u * q[0].y + t * t * p1.y};
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * p0.x + b1 * q[0].x + b2 * q[1].x + b3 * p1.x, b0 * p0.y + b1 * q[0].y + b2 * q[1].y + b3 * p1.y};
}

std::vector<const NewCurveSweep*> UsableSweeps(const NewCurveInput& input)
{
    // The pointers refer into input.sweeps, so the result is valid only while the input lives and
    // its sweeps are left unchanged. The size test below guarantees that an index into frequencies
    // also fits every kept fi.
    std::vector<const NewCurveSweep*> usable;
    for (const NewCurveSweep& sweep : input.sweeps)
        if (sweep.referenceEntry >= 0 && !sweep.fi.empty() && sweep.fi.size() == input.frequencies.size())
            usable.push_back(&sweep);
    // The sort must be stable and come before std::unique, which compares neighbours only and
    // keeps the first of each run. Entries 500, 200, 500 become 200 and the earlier 500.
    std::stable_sort(usable.begin(), usable.end(), [](const NewCurveSweep* a, const NewCurveSweep* b) {
        return a->referenceEntry < b->referenceEntry;
    });
    // Two probes of one reference would make a vertical step; the first row
    // stands for the reference.
    usable.erase(std::unique(usable.begin(), usable.end(),
                             [](const NewCurveSweep* a, const NewCurveSweep* b) {
                                 return a->referenceEntry == b->referenceEntry;
                             }),
                 usable.end());
    return usable;
}

// Expects the list from UsableSweeps: its distinct references keep the divisor from being 0, and k
// must lie within the frequency grid. Figure a is drawn from the sum of the slopes, b measures how
// far the single slopes stray from a.
SlopeFigures FrequencySlopeFigures(const std::vector<const NewCurveSweep*>& s, size_t k)
{
    SlopeFigures fig;
    std::vector<double> slopes;
    bool rising = false;
    FiniteSum sum;
    for (size_t j = 1; j < s.size(); ++j) {
        const double slope = (s[j]->fi[k] - s[j - 1]->fi[k])
                             / ((static_cast<double>(s[j]->referenceEntry) - s[j - 1]->referenceEntry) * 0.001);
        if (j == 1)
            rising = slope > 0;
        // One flat step or one change of direction ends the calculation with the figures still as
        // initialised.
        if (rising ? slope <= 0 : slope >= 0)
            return fig;
        sum.Add(slope);
        slopes.push_back(slope);
    }
    if (sum.Zero())
        return fig;
    fig.a = sum.Over(static_cast<double>(s.size()));
    // Truncation drops deviations smaller than 1, so slight unevenness between the slopes adds
    // nothing to b.
    for (double slope : slopes)
        fig.b += std::fabs(std::trunc(fig.a - slope));
    return fig;
}

// The range of x picks the method: from 0 up it is a frequency index, from -9 to below 0 the best
// index is searched for, and below -9 index stays -1, which makes each sweep use its own minimum.
NewCurveResult BuildNewCurve(const NewCurveInput& input, double x)
{
    NewCurveResult r;
    const std::vector<const NewCurveSweep*> s = UsableSweeps(input);
    const size_t m = input.frequencies.size();
    if (s.size() < 2 || m == 0) {
        r.fault = NewCurveFault::TooFewProbes;
        return r;
    }

    int index = -1;
    if (x >= 0) {
        // Rounds to the nearest index, halves upwards: 2.6 becomes 3, which is already beyond a
        // grid of three frequencies. The comparison is made in double, before the number is turned
        // into an int.
        const double rounded = std::trunc(x + 0.5);
        if (rounded >= static_cast<double>(m) || !TruncFits(rounded, index)) {
            r.fault = NewCurveFault::IndexBeyondGrid;
            return r;
        }
    } else if (x >= -9) {
        std::vector<SlopeFigures> fig(m);
        double minA = DBL_MAX, maxA = DBL_MIN, minB = DBL_MAX, maxB = DBL_MIN;
        for (size_t k = 0; k < m; ++k) {
            fig[k] = FrequencySlopeFigures(s, k);
            if (fig[k].a > 0) {
                minA = std::min(minA, fig[k].a);
                maxA = std::max(maxA, fig[k].a);
                minB = std::min(minB, fig[k].b);
                maxB = std::max(maxB, fig[k].b);
            }
        }
        // Only frequencies at which the FI rises with the reference are
        // candidates: a falling one keeps its raw figures, which could
        // outweigh every normalised sum. Equal figures (one frequency, or
        // the same at every one) are all the best of their kind.
        double best = 0;
        for (size_t k = 0; k < m; ++k) {
            if (!(fig[k].a > 0))
                continue;
            const double a = maxA > minA ? FiniteShare(fig[k].a, minA, maxA) : 1;
            double b = fig[k].b;
            if (b > 0)
                b = maxB > minB ? 1 - FiniteShare(b, minB, maxB) : 1;
            // The strict comparison leaves the lowest index in place when several frequencies
            // reach the same sum.
            if (a + b > best) {
                best = a + b;
                index = static_cast<int>(k);
            }
        }
        // This return comes before pointsSet and the point lists are filled, whereas the
        // NotMonotonic return further down still hands back the points.
        if (index < 0) {
            r.axisMinimum = 0;
            r.axisMaximum = 1;
            r.fault = NewCurveFault::NoRisingFrequency;
            return r;
        }
    }

    r.pointsSet = true;
    r.axisMinimum = input.from;
    r.axisMaximum = input.to;
    r.frequencyIndex = index;
    std::vector<double> values;
    for (const NewCurveSweep* sweep : s) {
        size_t k = static_cast<size_t>(index);
        if (index < 0) {
            std::vector<double> fx(input.frequencies.begin(), input.frequencies.end());
            // Each sweep may end up at a different frequency here. A negative index from the
            // search becomes 0, which exists because an empty grid was turned away at the start.
            k = static_cast<size_t>(std::max(FindSeriesExtremum(fx, sweep->fi, SeriesMinimumLevel).index, 0));
        }
        const double fi = sweep->fi[k];
        const double v = index < 0 && input.resonanceFrequency ? input.frequencies[k] : fi;
        // The sweep point always pairs frequency with FI, even when the probe point below takes
        // the resonance frequency as its y. The two lists and sweepRows run in parallel, one entry
        // per sweep.
        r.sweepPoints.push_back({static_cast<double>(input.frequencies[k]), fi});
        r.sweepRows.push_back(sweep->row);
        r.probePoints.push_back({sweep->referenceEntry * 0.001, v});
        values.push_back(v);
    }
    r.red = index < 0 ? !StrictlyMonotonic(values) : !MonotonicAtFrequency(values);

    // Two probes give no neighbouring slopes to compare, so their curve is left as straight
    // segments, unless pull sets this flag later.
    bool enough = r.probePoints.size() >= 3;
    if (r.red) {
        r.quality = r.riseOverall = "???";
        r.fault = NewCurveFault::NotMonotonic;
        return r;
    }

    std::vector<NewCurvePoint>& c = r.curve;
    ExtendToRange(r.probePoints, input.from, input.to, enough, c);

    const size_t segments = c.size() - 1;
    std::vector<double> d;
    for (size_t i = 1; i <= segments; ++i) {
        const double slope = NewCurveSlope(c[i - 1], c[i]);
        // SmoothingPoints depends on exactly this number of copies: its indexes 2 * i - 2 to 2 * i
        // + 1 would otherwise hit the wrong segments.
        const int copies = (i == 1 || i == segments) ? 3 : 2;
        d.insert(d.end(), static_cast<size_t>(copies), slope);
    }
    if (segments == 1)
        d.resize(3);

    double quality = 0;
    const size_t cc = c.size();
    // The quality is the mean slope, weighted by width, from the second corner to the last but
    // one; the end segments do not count. Slopes of 4 over a width of 1 and 8 over a width of 2
    // give 20 / 3, shown as 6. Three corners or fewer leave it at 0.
    if (cc > 3 && c[cc - 2].x != c[1].x) {
        for (size_t i = 2; i + 2 <= cc; ++i)
            quality += NewCurveSlope(c[i - 1], c[i]) * (c[i].x - c[i - 1].x) / (c[cc - 2].x - c[1].x);
    }
    r.quality = TruncText(quality);
    const double rise = c.back().y - c.front().y;
    const double span = input.to - input.from;
    // The quotient is formed from the full values and truncated only as text, so the parts need
    // not match it exactly: a rise of 7.9 over 2.5 reads 7 / 2 = 3.
    r.riseOverall = TruncText(rise) + " / " + TruncText(span) + " = " + TruncText(span != 0 ? rise / span : 0);

    // Taking the larger of the two makes the limit independent of the order in which they are
    // given.
    const double limit = std::max(input.fiLow, input.fiHigh);
    // Moves one end of the curve and sets its outermost slope entry to 0, the signal by which
    // SmoothingPoints rounds that end segment. Only the corner copy changes; probePoints keeps the
    // measured value. The inner segments never read these outermost entries, so their tangents
    // stay as they were.
    auto pull = [&](bool firstEnd, double value) {
        (firstEnd ? c.front() : c.back()).y = value;
        (firstEnd ? d.front() : d.back()) = 0;
        enough = true;
    };
    // The last segment's direction decides which end is tested against which bound: a rising curve
    // can pass the limit on the right and 0 on the left, a falling one the reverse. With a limit
    // of 4000, a right end at 4200 becomes 3999.
    if (NewCurveSlope(c[cc - 2], c[cc - 1]) > 0) {
        if (c.back().y >= limit)
            pull(false, limit - 1);
        if (c.front().y <= 0)
            pull(true, 1);
    } else {
        if (c.back().y <= 0)
            pull(false, 1);
        if (c.front().y >= limit)
            pull(true, limit - 1);
    }

    if (enough) {
        // The smoothing points are collected separately and appended behind the corners, so the
        // sort by x is needed to put them between their corners again.
        std::vector<NewCurvePoint> smooth = SmoothingPoints(c, d);
        c.insert(c.end(), smooth.begin(), smooth.end());
        std::stable_sort(c.begin(), c.end(), [](const NewCurvePoint& a, const NewCurvePoint& b) { return a.x < b.x; });
    }
    // Checked last, so that it also covers the extended ends and the smoothing points. A failure
    // empties the curve but leaves the probe points in the result.
    if (!AllFinite(c) || !AllFinite(r.probePoints)) {
        c.clear();
        r.quality = r.riseOverall = "???";
        r.fault = NewCurveFault::NotFinite;
        return r;
    }
    r.built = true;
    return r;
}

// The meaning of frequency depends on the fault: for NotMonotonic it is the frequency used, with 0
// or less standing for a resonance method; for RangeBeyondFullScale it is the device's full scale.
// The other faults ignore it.
std::string NewCurveFaultText(NewCurveFault fault, const std::string& method, int frequency, bool resonanceFrequency)
{
    const std::string lead = InterfaceText("Keine Kurve mit \"", "No curve with \"") + method + "\": ";
    switch (fault) {
    case NewCurveFault::None:
        return {};
    case NewCurveFault::TooFewProbes:
        return lead + InterfaceText("es braucht mindestens zwei gemessene Proben mit verschiedenen Referenzwerten.",
                                    "it takes at least two measured samples of different reference values.");
    case NewCurveFault::RangeNotNumbers:
        return lead + InterfaceText("der Messbereich (von, bis) ist keine Zahl.",
                                    "the measuring range (from, to) is not a number.");
    case NewCurveFault::IndexBeyondGrid:
        // The literal is split after \xDF because a hex escape takes in every hex digit that
        // follows, and the "e" of the next part would be read as one.
        return lead + InterfaceText("die gew\xE4hlte Frequenz liegt au\xDF" "erhalb des Wobbelbereichs.",
                                    "the chosen frequency lies outside the sweep range.");
    case NewCurveFault::NoRisingFrequency:
        return lead + InterfaceText("bei keiner Frequenz des Wobbelbereichs steigt der FI von Probe zu Probe mit dem "
                                    "Referenzwert. Bei weit auseinander liegenden Proben hilft eine Methode der "
                                    "Resonanz.",
                                    "at no frequency of the sweep range does the FI rise from sample to sample with "
                                    "the reference value. For samples far apart a resonance method helps.");
    case NewCurveFault::NotMonotonic:
        if (frequency > 0)
            return lead + InterfaceText("bei " + IntToStr(frequency) + " steigt oder f\xE4llt der FI nicht von Probe "
                                        "zu Probe mit dem Referenzwert (rote Punkte).",
                                        "at " + IntToStr(frequency) + " the FI does not rise or fall from sample to "
                                        "sample with the reference value (red points).");
        return lead + (resonanceFrequency
                           ? InterfaceText("die Resonanzfrequenzen steigen oder fallen nicht streng von Probe zu Probe "
                                           "mit dem Referenzwert (rote Punkte).",
                                           "the resonance frequencies do not strictly rise or fall from sample to "
                                           "sample with the reference value (red points).")
                           : InterfaceText("der FI in der Resonanz steigt oder f\xE4llt nicht streng von Probe zu "
                                           "Probe mit dem Referenzwert (rote Punkte).",
                                           "the FI at resonance does not strictly rise or fall from sample to sample "
                                           "with the reference value (red points)."));
    case NewCurveFault::NotFinite:
        return lead + InterfaceText("die Punkte liegen jenseits des Rechenbereichs.",
                                    "the points lie beyond the range of calculation.");
    case NewCurveFault::RangeBeyondFullScale:
        // This text leaves out the lead with the method name, since the range is at fault whatever
        // the method.
        return InterfaceText("Keine Kurve: das Ende des Messbereichs (\"bis\" mal Teiler) liegt jenseits des "
                             "Vollausschlags " + IntToStr(frequency) + " des Ger\xE4ts; eine Kurve endet dort.",
                             "No curve: the end of the measuring range (\"to\" times divisor) lies beyond the "
                             "device's full scale of " + IntToStr(frequency) + "; a curve ends there.");
    }
    return {};
}
