#!/usr/bin/python3
"""Independent numbers for fragility_test.cpp, by brute force in numpy.

Moments: median = exp(mean ln c), beta = sample standard deviation of ln c.
Censored maximum likelihood: the log-likelihood
    sum_i ln[phi((ln c_i - mu) / b) / b] + sum_j ln[1 - Phi((ln s_j - mu) / b)]
is evaluated on a grid of (mu, b); the grid is narrowed around its best point
ten times (no derivative, no optimiser). Phi via math.erfc.
"""
import math
import numpy as np

CAPS = [0.42, 0.55, 0.61, 0.73, 0.88, 1.05]
CENSORED = [0.95, 1.2]


def loglik(mu, b, caps, cens):
    x = np.log(np.array(caps))
    y = np.log(np.array(cens))
    z = (x[None, None, :] - mu[..., None]) / b[..., None]
    ll = np.sum(-0.5 * z * z - np.log(b[..., None]) - 0.5 * math.log(2 * math.pi), axis=-1)
    erfc = np.vectorize(math.erfc)
    zc = (y[None, None, :] - mu[..., None]) / b[..., None]
    with np.errstate(divide="ignore"):  # ln 0 = -inf far in the tail: never the best point
        ll += np.sum(np.log(0.5 * erfc(zc / math.sqrt(2))), axis=-1)
    return ll


def mle(caps, cens):
    x = np.log(caps)
    mu_c, b_c = x.mean(), x.std(ddof=1)
    half_mu, half_b = 2.0, 0.9 * b_c
    for _ in range(12):
        mus = np.linspace(mu_c - half_mu, mu_c + half_mu, 201)
        bs = np.linspace(max(b_c - half_b, 1e-6), b_c + half_b, 201)
        M, B = np.meshgrid(mus, bs, indexing="ij")
        ll = loglik(M, B, caps, cens)
        i, j = np.unravel_index(np.argmax(ll), ll.shape)
        mu_c, b_c = M[i, j], B[i, j]
        half_mu, half_b = half_mu / 10, half_b / 10
    return math.exp(mu_c), b_c


if __name__ == "__main__":
    x = np.log(CAPS)
    print("moments: median %.12g beta %.12g" % (math.exp(x.mean()), x.std(ddof=1)))
    m, b = mle(CAPS, CENSORED)
    print("mle-censored: median %.12g beta %.12g" % (m, b))
