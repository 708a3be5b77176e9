#!/usr/bin/env python3
"""An independent model of the load flow, used to write the golden whole-run cases.

It shares no code with the program: 32-bit floats are Python floats holding binary32 values,
each real operation inside a complex operation is carried out exactly in fractions and rounded
to a 64-bit significand, each part of a result is rounded once to binary32, and every report
line is laid out from its column rules, not by a template interpreter.

    lfref.py CASE_DIR [GOES]   reads CASE_DIR/ddidaMOX.dat (one record per line, the plain
                               layout) and writes stdin (GOES answers "go", default 4, then
                               "no"), expected.stdout, expected.res, expected.stderr and
                               expected.status.
"""
import math
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_HALF_UP
from fractions import Fraction

import mpmath

# ---------------------------------------------------------------- rounding


def round_bits(q, p, emin=None):
    """Rounds the nonzero fraction q to p significant bits, ties to even; emin is the smallest
    normal exponent (values below it lose bits as subnormals)."""
    neg = q < 0
    a = -q if neg else q
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    # now 2^e <= a < 2^(e+1)
    if emin is not None and e < emin:
        e = emin
    scale = Fraction(2) ** (p - 1 - e)
    m = a * scale
    fl = m.numerator // m.denominator
    rem = m - fl
    if rem > Fraction(1, 2) or (rem == Fraction(1, 2) and fl % 2 == 1):
        fl += 1
    r = Fraction(fl) / scale
    return -r if neg else r


class X:
    """An extended-format value: an exact fraction plus the sign of a zero."""
    __slots__ = ("q", "negzero")

    def __init__(self, q, negzero=False):
        self.q = q
        self.negzero = negzero and q == 0

    @staticmethod
    def of(f):
        if math.isnan(f) or math.isinf(f):
            raise ValueError("special values are not modelled")
        return X(Fraction(f), f == 0 and math.copysign(1.0, f) < 0)

    def signbit(self):
        return self.q < 0 or (self.q == 0 and self.negzero)

    def _r(self, q):
        return q if q == 0 else round_bits(q, 64)

    def __add__(self, o):
        s = self.q + o.q
        if s == 0:
            nz = self.q == 0 and o.q == 0 and self.negzero and o.negzero
            return X(Fraction(0), nz)
        return X(self._r(s))

    def __neg__(self):
        return X(-self.q, not self.signbit()) if self.q == 0 else X(-self.q)

    def __sub__(self, o):
        return self + (-o)

    def __mul__(self, o):
        p = self.q * o.q
        if p == 0:
            return X(Fraction(0), self.signbit() != o.signbit())
        return X(self._r(p))

    def __truediv__(self, o):
        if o.q == 0:
            raise ZeroDivisionError
        p = self.q / o.q
        if p == 0:
            return X(Fraction(0), self.signbit() != o.signbit())
        return X(self._r(p))

    def f32(self):
        if self.q == 0:
            return -0.0 if self.negzero else 0.0
        r = round_bits(self.q, 24, -126)
        if abs(r) >= 2 ** 128:
            raise OverflowError
        return float(r)


def f32(x):
    """The binary32 value nearest to the double or decimal x."""
    if isinstance(x, str):
        q = Fraction(Decimal(x))
        return 0.0 if q == 0 else float(round_bits(q, 24, -126))
    return X.of(x).f32()


# ---------------------------------------------------------------- complex operations


def cadd(z, w):
    return ((X.of(z[0]) + X.of(w[0])).f32(), (X.of(z[1]) + X.of(w[1])).f32())


def csub(z, w):
    return ((X.of(z[0]) - X.of(w[0])).f32(), (X.of(z[1]) - X.of(w[1])).f32())


def cmul(z, w):
    a, b, c, d = (X.of(t) for t in (*z, *w))
    return ((a * c - b * d).f32(), (a * d + b * c).f32())


def cdiv(z, w):
    a, b, c, d = (X.of(t) for t in (*z, *w))
    if abs(w[1]) > abs(w[0]):
        r = c / d
        t = d + c * r
        return (((a * r + b) / t).f32(), ((b * r - a) / t).f32())
    r = d / c
    t = c + d * r
    return (((a + b * r) / t).f32(), ((b - a * r) / t).f32())


def conj(z):
    return (z[0], -z[1])


def cabs(z):
    """|z|: the correctly rounded binary64 root of a*a + b*b, then binary32."""
    s = Fraction(z[0]) ** 2 + Fraction(z[1]) ** 2
    if s == 0:
        return 0.0
    k = 200
    root = math.isqrt((s.numerator << (2 * k)) // s.denominator)
    return f32(float(round_bits(Fraction(root, 1 << k), 53)))


def angle(z):
    mpmath.mp.prec = 200
    a = mpmath.atan2(mpmath.mpf(z[1]), mpmath.mpf(z[0]))
    if a == 0:
        neg = math.copysign(1.0, z[1]) < 0
        return -0.0 if neg else 0.0
    sign, man, exp, _ = mpmath.mpf(a)._mpf_
    q = Fraction(-man if sign else man) * Fraction(2) ** exp
    ext = X(round_bits(q, 64))
    return (ext * X.of(f32("57.295647"))).f32()


# ---------------------------------------------------------------- fields


def ffield(x, w, d):
    if math.isnan(x):
        return " " * (w - 3) + "NaN"
    if math.isinf(x):
        s = "+" if x > 0 else "-"
        return " " * (w - 9) + s + "Infinity" if w >= 9 else " " * (w - 4) + s + "Inf"
    neg = math.copysign(1.0, x) < 0
    a = Decimal(abs(x))
    a = Context(prec=23, rounding=ROUND_HALF_EVEN).plus(a)
    a = a.quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP)
    text = f"{a:.{d}f}"
    if neg:
        text = "-" + text
    if len(text) > w:
        # the leading zero goes first when that is all that stops it fitting
        if text.lstrip("-").startswith("0.") and len(text) - 1 <= w:
            text = text.replace("0.", ".", 1)
        else:
            return "*" * w
    return text.rjust(w)


def ifield(n, w):
    t = str(n)
    return "*" * w if len(t) > w else t.rjust(w)


def at(*pieces):
    """A line from (column, text) pieces, columns from 1; no trailing blanks."""
    line = ""
    for col, text in pieces:
        assert len(line) <= col - 1, (line, col, text)
        line = line.ljust(col - 1) + text
    assert not line.endswith(" "), line
    return line


# ---------------------------------------------------------------- the run


def read_case(path):
    with open(path) as fh:
        rows = [r for r in fh.read().split("\n") if r.strip()]

    def cx(tok):
        re_, im = tok.strip("()").split(",")
        return (f32(re_), f32(im))

    head = rows[0].split()
    n, inte, tol, pbase, icom = int(head[0]), int(head[1]), f32(head[2]), f32(head[3]), int(head[4])
    lines = []
    for r in rows[1:1 + inte]:
        t = r.split()
        lines.append((int(t[0]), int(t[1]), cx(t[2]), cx(t[3])))
    buses = []
    for r in rows[1 + inte:1 + inte + n]:
        t = r.split()
        buses.append([cx(t[0]), cx(t[1]), cx(t[2]), int(t[3])])
    return n, inte, tol, pbase, icom, lines, buses


BANNER = [
    at((23, "Marvolen")),
    at((17, "Quessadan")),
    at((17, "F l u j o s  de  P o t e n c i a")),
    at((20, "@ Metodo iterativo de Gauss")),
    at((23, "Ostrevik")),
    at((20, "-" * 26)),
    "",
    at((25, "DATOS DE LA RED")),
    at((25, "*" * 16)),
]

PROMPT = ["PAUSE", "To resume execution, type go.  Other input will terminate the job."]


MAX_SWEEPS = 100000


class End(Exception):
    def __init__(self, status):
        self.status = status


def run(case_dir, trace=None, goes=4):
    """The whole run with `goes` answers "go" and then a refusal. Returns the console lines,
    results lines, standard error lines and exit status (and the state, for checks)."""
    n, inte, tol, pbase, icom, lines, buses = read_case(case_dir + "/ddidaMOX.dat")
    con, res, err_lines = [], [], []
    state = dict(con=con, res=res, err=err_lines, status=0)
    answers = [goes]

    def pause():
        err_lines.extend(PROMPT)
        if answers[0] == 0:
            raise End(0)
        answers[0] -= 1
        err_lines.append("RESUMED")

    try:
        _stages(n, inte, tol, pbase, icom, lines, buses, con, res, err_lines, pause, trace, state)
        pause()
    except End as e:
        state["status"] = e.status
    return state


def _stages(n, inte, tol, pbase, icom, lines, buses, con, res, err_lines, pause, trace, state):

    def both(stmt):
        con.extend(stmt)
        res.extend(stmt)

    both(BANNER)
    both([at((6, "NUMERO DE ENLACES"), (25, ifield(inte, 3))),
          at((6, "NOP"), (10, "A"), (12, "NOQ"), (23, "Impedancia"), (40, "Admitancia shunt")),
          at((6, "-" * 50))])
    for pl, ql, zl, ysh in lines:
        both([at((5, ifield(pl, 3)), (11, ifield(ql, 3)), (16, ffield(zl[0], 10, 4)),
                 (26, ffield(zl[1], 10, 4)), (38, ffield(ysh[0], 9, 4)), (47, ffield(ysh[1], 9, 4)))])
    both(["", at((5, "-" * 68)),
          at((5, "Nodo"), (15, "Potencia"), (33, "Potencia"), (55, "Voltaje"), (68, "Tipo")),
          at((7, "i"), (15, "Generada"), (33, "de Carga"), (55, "Inicial"), (66, "de Nodo")),
          at((5, "-" * 68))])
    sg, sc, vo, itip = {}, {}, {}, {}
    for i, (g, c, v0, t) in enumerate(buses, start=1):
        both([at((4, ifield(i, 3)), (8, ffield(g[0], 9, 4)), (18, ffield(g[1], 9, 4)),
                 (28, ffield(c[0], 9, 4)), (38, ffield(c[1], 9, 4)), (48, ffield(v0[0], 8, 2)),
                 (57, ffield(v0[1], 8, 2)), (68, ifield(t, 3)))])
        sg[i] = cdiv(g, (pbase, 0.0))
        sc[i] = cdiv(c, (pbase, 0.0))
        vo[i] = v0
        itip[i] = t
    pause()

    # admittance matrix
    Z = (0.0, 0.0)
    y = {(i, j): Z for i in range(1, n + 1) for j in range(1, n + 1)}
    for i in range(1, n + 1):
        y[i, i] = Z
        for pl, ql, zl, ysh in lines:
            if pl != i and ql != i:
                continue
            y[i, i] = cadd(cadd(y[i, i], cdiv((1.0, 0.0), zl)), ysh)
    # Off the diagonal, the first line between two buses gives the pair its quotient and each
    # parallel line after it adds its own, in line order.
    joined = set()
    for pl, ql, zl, ysh in lines:
        if pl == ql:
            continue
        q = cdiv((-1.0, -0.0), zl)
        if frozenset((pl, ql)) in joined:
            y[pl, ql] = cadd(y[pl, ql], q)
            y[ql, pl] = cadd(y[ql, pl], q)
        else:
            y[pl, ql] = q
            y[ql, pl] = q
            joined.add(frozenset((pl, ql)))
    both(["", at((2, "LA MATRIZ DE ADMITANCIAS ES:")), ""])

    def mrow(vals):
        out_lines = []
        for start in range(0, len(vals), 8):
            chunk = vals[start:start + 8]
            text = " ".join(ffield(x, 9, 4) for x in chunk)
            out_lines.append((" " if start == 0 else "") + text)
        return out_lines

    for i in range(1, n + 1):
        block = (mrow([y[i, j][0] for j in range(1, n + 1)]) +
                 mrow([y[i, j][1] for j in range(1, n + 1)]) + [""])
        both(block)
    pause()

    # iteration
    v = {i: Z for i in range(1, n + 1)}
    qrk = {}
    k = 0
    v[icom] = vo[icom]
    err = 10.0
    if tol < 0:
        err_lines.append("loadflow: the iteration was not started: the tolerance %.6E is negative, "
                         "and no convergence measure can meet it" % tol)
        raise End(3)
    while err > tol:
        if k == MAX_SWEEPS:
            err_lines.append("loadflow: the iteration did not converge: %d sweeps made, the last "
                             "convergence measure %.6E is still greater than the tolerance %.6E"
                             % (k, err, tol))
            raise End(3)
        for i in range(1, n + 1):
            if itip[i] == 0:
                continue
            pot = conj(csub(sg[i], sc[i]))
            s = Z
            for j in range(1, n + 1):
                if j != i:
                    s = cadd(s, cmul(cdiv(y[i, j], y[i, i]), vo[j]))
            v[i] = csub(cdiv(pot, cmul(y[i, i], conj(vo[i]))), s)
            if trace is not None:
                trace.append(("v_unscaled", k + 1, i, v[i]))
            if itip[i] == 2:
                pq = Z
                for kk in range(1, n + 1):
                    pq = cadd(pq, cmul(cmul(y[i, kk], vo[kk]), conj(vo[i])))
                qrk[i] = -pq[1]
                sg[i] = (sg[i][0], (X.of(sc[i][1]) + X.of(qrk[i])).f32())
                va = cabs(vo[i])
                m = cabs(cdiv((va, 0.0), v[i]))
                v[i] = cmul((m, 0.0), v[i])
        er = Z
        for i in range(1, n + 1):
            if itip[i] != 0:
                er = cadd(er, csub(v[i], vo[i]))
        err = cabs(er)
        for i in range(1, n + 1):
            vo[i] = v[i]
        k += 1
        if trace is not None:
            trace.append(("sweep", k, err, dict(v), dict(sg), dict(qrk)))
    shown = v if k > 0 else vo
    both([at((1, "-" * 75)), at((5, "Los Voltajes en la iteracion k="), (38, ifield(k, 4))), ""])
    both([at((5, "Nodo"), (13, "Magnitud"), (25, "Angulo"))])
    for i in range(1, n + 1):
        both([at((5, ifield(i, 3)), (10, ffield(cabs(shown[i]), 10, 5)),
                 (22, ffield(angle(shown[i]), 8, 3)))])
    pause()

    # flows
    both(["", at((10, "El flujo de potencia (MVA) entre lineas es:")),
          at((2, "Np"), (6, "Nq"), (11, "Potencia Compleja"), (30, "Nq"), (34, "Np"),
             (40, "Potencia Compleja")),
          at((2, "-" * 55))])
    flows = []
    for pl, ql, zl, ysh in lines:
        def end(a, b):
            x = cadd(cdiv(csub(vo[a], vo[b]), zl), cmul(ysh, vo[a]))
            return cmul(conj(cmul(conj(vo[a]), x)), (pbase, 0.0))
        s1, s2 = end(pl, ql), end(ql, pl)
        flows.append((s1, s2))
        both([at((1, ifield(pl, 3)), (5, ifield(ql, 3)), (8, ffield(s1[0], 10, 4)),
                 (18, ffield(s1[1], 10, 4)), (29, ifield(ql, 3)), (33, ifield(pl, 3)),
                 (37, ffield(s2[0], 10, 4)), (47, ffield(s2[1], 10, 4)))])
    sp = Z
    for s1, s2 in flows:
        sp = cadd(cadd(sp, s1), s2)
    both(["", at((10, "Las perdidas de potencia de transmision son:")),
          at((10, "Perdidas ="), (20, ffield(sp[0], 12, 5)), (34, ffield(sp[1], 12, 5)),
             (48, "(MVA)"))])
    state.update(k=k, v=v, vo=vo, y=y, sg=sg, qrk=qrk, flows=flows, sp=sp)


def write_case(case_dir, goes):
    r = run(case_dir, goes=goes)
    crlf = lambda ls: "".join(l + "\r\n" for l in ls).encode()
    with open(case_dir + "/expected.stdout", "wb") as fh:
        fh.write(crlf(r["con"]))
    with open(case_dir + "/expected.res", "wb") as fh:
        fh.write(crlf(r["res"]))
    with open(case_dir + "/expected.stderr", "wb") as fh:
        fh.write("".join(l + "\n" for l in r["err"]).encode())
    with open(case_dir + "/expected.status", "w") as fh:
        fh.write("%d\n" % r["status"])
    with open(case_dir + "/stdin", "w") as fh:
        fh.write("go\n" * goes + ("no\n" if goes < 4 else ""))


if __name__ == "__main__":
    write_case(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 4)
