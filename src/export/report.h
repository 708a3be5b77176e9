#pragma once
// A finished loadflow report as plain values: the data echo, the admittance matrix, the sweep
// count, the voltages, the line flows and the losses, each number as the report prints it.
// Powers are in MW and Mvar (the report's MVA), voltages and impedances in per unit.

#include <optional>
#include <string>
#include <vector>

namespace lf::exporter {

/// A printed number: missing when the report printed its field as asterisks (too wide for it).
/// NaN and infinities are kept as the report prints them.
using Value = std::optional<double>;

struct EchoLine {
  int from = 0, to = 0;  ///< end buses, 1..n
  Value r, x;            ///< series impedance, pu (4 decimals)
  Value g, b;            ///< shunt admittance at each end, pu (4 decimals)
};

struct EchoBus {
  int number = 0;           ///< 1..n
  Value pg, qg;             ///< generation as read, MW and Mvar (4 decimals)
  Value pd, qd;             ///< load, MW and Mvar (4 decimals)
  Value v_re, v_im;         ///< initial voltage, pu (2 decimals)
  std::optional<int> type;  ///< 0 slack, 2 regulated, any other value load
};

/// The admittance matrix, row-major n by n, pu (4 decimals).
struct Matrix {
  std::vector<Value> g, b;
};

struct Voltage {
  int bus = 0;
  Value vm;  ///< |V|, pu (5 decimals)
  Value va;  ///< angle, degrees (3 decimals)
};

struct Flow {
  int from = 0, to = 0;
  Value p_from, q_from;  ///< power entering the line at `from`, MW and Mvar (4 decimals)
  Value p_to, q_to;      ///< power entering the line at `to`
};

struct Report {
  std::vector<EchoLine> lines;
  std::vector<EchoBus> buses;
  Matrix matrix;
  std::optional<int> sweeps;  ///< missing when more than 9999
  std::vector<Voltage> voltages;
  std::vector<Flow> flows;
  Value loss_p, loss_q;  ///< total losses, MW and Mvar (5 decimals)
};

/// Decimals the report prints of each kind of value: what "within the printed digits" means.
inline constexpr int kPowerDecimals = 4, kLossDecimals = 5, kImpedanceDecimals = 4,
                     kInitialVoltageDecimals = 2, kMagnitudeDecimals = 5, kAngleDecimals = 3;

}  // namespace lf::exporter
