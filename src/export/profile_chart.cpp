// The voltage profile: the plot's frame and scale, the trace through the buses' magnitudes,
// and the legend of the colours and the marks; every part placed by the plot's frame.

#include "export/profile_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "export/fixed_text.h"
#include "export/picture_colours.h"
#include "export/svg_markup.h"

namespace lf::exporter {

namespace {

constexpr const char* kGrey = "#888888";
constexpr const char* kLimitRed = "#cb181d";

// The profile's plot: its frame within the group and the |V| range it spans, whole hundredths
// around every finite magnitude and at least 0.94 to 1.06.
struct Plot {
  double left = 46, top = 28, width = 0, height = 220;
  double lo = 0.94, hi = 1.06;
  std::size_t buses = 0;

  double y_of(double v) const { return top + height * (hi - v) / (hi - lo); }
  double x_of(std::size_t i) const {
    return left + (static_cast<double>(i) + 0.5) * width / static_cast<double>(buses);
  }
  double bottom() const { return top + height; }
  double right() const { return left + width; }
};

// A label at 10 points has its baseline 4 points under the mark it names, so that it stands
// centred on it; the axis's ticks reach 4 points left of the frame.
constexpr double kLabelBaseline = 4;
constexpr double kTickLength = 4;

Plot plot_of(const Solution& s) {
  const Report& r = s.report;
  Plot plot;
  plot.buses = r.buses.size();
  // Room for each bus's label under the plot (about 6 points a digit at 10 points), case
  // numbers of five digits among them.
  std::size_t widest = 0;
  for (const EchoBus& bus : r.buses)
    widest = std::max(widest, std::to_string(bus_name(s, bus.number)).size());
  const double step = std::max(26.0, 6.0 * static_cast<double>(widest) + 8);
  plot.width = std::max(150.0, step * static_cast<double>(plot.buses));
  for (const Voltage& v : r.voltages) {
    if (v.vm && std::isfinite(*v.vm)) {
      plot.lo = std::min(plot.lo, std::floor((*v.vm - 0.005) * 100) / 100);
      plot.hi = std::max(plot.hi, std::ceil((*v.vm + 0.005) * 100) / 100);
    }
  }
  return plot;
}

// The frame and the band within the limits.
void draw_frame(const Plot& p, SvgLines& svg) {
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(p.top)},
                   {"width", pt(p.width)},
                   {"height", pt(p.height)},
                   {"fill", "#fafafa"},
                   {"stroke", kGrey},
                   {"class", "frame"}});
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(p.y_of(kVoltageHigh))},
                   {"width", pt(p.width)},
                   {"height", pt(p.y_of(kVoltageLow) - p.y_of(kVoltageHigh))},
                   {"fill", "#e5f5e0"},
                   {"class", "band"}});
}

// The |V| ticks every 0.01 pu, labelled every 0.02 (or 0.05 on a tall range).
void draw_ticks(const Plot& p, SvgLines& svg) {
  const int ticks = static_cast<int>(std::lround((p.hi - p.lo) * 100));
  const int every = ticks > 24 ? 5 : 2;
  for (int t = 0; t <= ticks; ++t) {
    const int hundredths = static_cast<int>(std::lround(p.lo * 100)) + t;
    const double y = p.y_of(hundredths / 100.0);
    svg.add("line", {{"x1", pt(p.left - kTickLength)},
                     {"y1", pt(y)},
                     {"x2", pt(p.left)},
                     {"y2", pt(y)},
                     {"stroke", kGrey}});
    if (hundredths % every == 0)
      svg.add("text",
              {{"x", pt(p.left - kTickLength - 2)},
               {"y", pt(y + kLabelBaseline)},
               {"font-size", "10"},
               {"text-anchor", "end"}},
              fixed(hundredths / 100.0, 2));
  }
}

// The two limits, dashed across the plot and named at its right.
void draw_limits(const Plot& p, SvgLines& svg) {
  for (const double limit : {kVoltageLow, kVoltageHigh}) {
    const double y = p.y_of(limit);
    svg.add("line", {{"x1", pt(p.left)},
                     {"y1", pt(y)},
                     {"x2", pt(p.right())},
                     {"y2", pt(y)},
                     {"stroke", kLimitRed},
                     {"stroke-dasharray", "5,3"},
                     {"class", "limit"}});
    svg.add("text",
            {{"x", pt(p.right() + 4)},
             {"y", pt(y + kLabelBaseline)},
             {"font-size", "10"},
             {"fill", kLimitRed},
             {"class", "limit"}},
            fixed(limit, 2));
  }
}

// Each bus's name under the plot.
void draw_bus_names(const Solution& s, const Plot& p, SvgLines& svg) {
  for (std::size_t i = 0; i < p.buses; ++i)
    svg.add("text",
            {{"x", pt(p.x_of(i))},
             {"y", pt(p.bottom() + 14)},
             {"font-size", "10"},
             {"text-anchor", "middle"}},
            std::to_string(bus_name(s, s.report.buses[i].number)));
}

// The profile through the magnitudes, broken where one is missing rather than drawn across it.
void draw_trace(const Report& r, const Plot& p, SvgLines& svg) {
  std::string path;
  bool gap = true;
  for (std::size_t i = 0; i < p.buses; ++i) {
    const Value& vm = r.voltages[i].vm;
    if (!vm || !std::isfinite(*vm)) {
      gap = true;
      continue;
    }
    path += (gap ? " M" : " L") + pt(p.x_of(i)) + "," + pt(p.y_of(*vm));
    gap = false;
  }
  if (!path.empty())
    svg.add("path", {{"d", path.substr(1)},
                     {"fill", "none"},
                     {"stroke", "#555555"},
                     {"stroke-width", "1.2"},
                     {"class", "trace"}});
}

// A dot per bus with a magnitude, in its colour, titled with the bus and its |V|.
void draw_bus_dots(const Solution& s, const Plot& p, SvgLines& svg) {
  const Report& r = s.report;
  for (std::size_t i = 0; i < p.buses; ++i) {
    const Value& vm = r.voltages[i].vm;
    if (!vm || !std::isfinite(*vm))
      continue;
    const std::string title = "bus " + std::to_string(bus_name(s, r.buses[i].number)) + ": " +
                              fixed(*vm, kMagnitudeDecimals) + " pu";
    svg.add("circle",
            {{"cx", pt(p.x_of(i))},
             {"cy", pt(p.y_of(*vm))},
             {"r", "4.5"},
             {"fill", hex(voltage_colour(vm))},
             {"stroke", "#333333"}},
            element("title", {}, title));
  }
}

// The colour scale from its heading's baseline `y`: seven swatches and their |V|, and what the
// colours say. Gives the width of a swatch.
double draw_colour_scale(const Plot& p, double y, SvgLines& svg) {
  svg.add("text", {{"x", pt(p.left)}, {"y", pt(y)}, {"font-size", "11"}, {"font-weight", "bold"}},
          "Bus colour: |V| in pu");
  y += 8;
  // Wide enough for its labels however narrow the plot.
  const double swatch = std::max(p.width / 7, 34.0);
  const double shown[] = {0.90, 0.93, 0.96, 1.00, 1.04, 1.07, 1.10};
  for (int i = 0; i < 7; ++i) {
    const Rgb c = voltage_colour(shown[i]);
    svg.add("rect", {{"x", pt(p.left + i * swatch)},
                     {"y", pt(y)},
                     {"width", pt(swatch)},
                     {"height", "16"},
                     {"fill", hex(c)}});
    svg.add("text",
            {{"x", pt(p.left + (i + 0.5) * swatch)},
             {"y", pt(y + 12)},
             {"font-size", "9"},
             {"text-anchor", "middle"},
             {"fill", text_colour_on(c)},
             {"class", "swatch"}},
            fixed(shown[i], 2));
  }
  svg.add("text", {{"x", pt(p.left)}, {"y", pt(y + 30)}, {"font-size", "10"}},
          "blue below 0.95, green within, red above 1.05, grey unknown");
  return swatch;
}

// The three kinds of bus, each mark drawn as the diagram draws it, 22 by 14 points with its
// top 11 points above the baseline `y` of its text, 20 points a line, and the double outline of
// a bus that generates. Gives the last baseline.
double draw_bus_kinds(const Plot& p, double y, SvgLines& svg) {
  const auto text = [&](std::string_view what) {
    svg.add("text", {{"x", pt(p.left + 30)}, {"y", pt(y)}, {"font-size", "10"}}, what);
  };
  svg.add(element("rect", {{"x", pt(p.left)},
                           {"y", pt(y - 11)},
                           {"width", "22"},
                           {"height", "14"},
                           {"fill", "none"},
                           {"stroke", "#000000"},
                           {"class", "mark"}}) +
          element("rect", {{"x", pt(p.left + 2.5)},
                           {"y", pt(y - 8.5)},
                           {"width", "17"},
                           {"height", "9"},
                           {"fill", "none"},
                           {"stroke", "#000000"},
                           {"class", "mark"}}));
  text("slack bus");
  y += 20;
  svg.add("rect", {{"x", pt(p.left)},
                   {"y", pt(y - 11)},
                   {"width", "22"},
                   {"height", "14"},
                   {"rx", "5"},
                   {"fill", "none"},
                   {"stroke", "#000000"},
                   {"class", "mark"}});
  text("regulated bus (P and |V| held)");
  y += 20;
  const auto ellipse = [&](double rx, double ry) {
    return element("ellipse", {{"cx", pt(p.left + 11)},
                               {"cy", pt(y - 4)},
                               {"rx", pt(rx)},
                               {"ry", pt(ry)},
                               {"fill", "none"},
                               {"stroke", "#000000"},
                               {"class", "mark"}});
  };
  svg.add(ellipse(11, 7));
  text("load bus");
  y += 20;
  svg.add(ellipse(11, 7) + ellipse(8, 4.5));
  text("double outline: generation at the bus");
  return y;
}

// The voltage profile at (x0, y0): |V| of every bus with the two limits, and the legend below

}  // namespace

ProfileChart profile_chart(const Solution& s, double x, double y) {
  const Plot p = plot_of(s);
  SvgLines svg;
  svg.add("<g" +
          attributes({{"transform", "translate(" + pt(x) + "," + pt(y) + ")"},
                      {"font-family", kFont},
                      {"class", "profile"}}) +
          ">");
  svg.add("text", {{"x", pt(p.left)}, {"y", "14"}, {"font-size", "13"}, {"font-weight", "bold"}},
          "Voltage profile, |V| in pu");
  draw_frame(p, svg);
  draw_ticks(p, svg);
  draw_limits(p, svg);
  draw_bus_names(s, p, svg);
  draw_trace(s.report, p, svg);
  draw_bus_dots(s, p, svg);
  // The axis's name under the buses' names.
  svg.add("text",
          {{"x", pt(p.left + p.width / 2)},
           {"y", pt(p.bottom() + 30)},
           {"font-size", "11"},
           {"text-anchor", "middle"}},
          "bus");
  // The legend below the plot.
  const double legend = p.bottom() + 54;
  const double swatch = draw_colour_scale(p, legend, svg);
  const double bottom = draw_bus_kinds(p, legend + 8 + 30 + 22, svg);
  svg.add("</g>");
  // The widest legend text is about 300 points.
  return {svg.text(), std::max({p.right() + 40, p.left + 7 * swatch, p.left + 310}), bottom + 10};
}

}  // namespace lf::exporter
