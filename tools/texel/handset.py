#!/usr/bin/env python3
# tools/texel/handset.py: the hand-set starting weights of the tapered
# evaluation, written as src/eval/weights.cpp (the tuner starts from them).
# usage: python3 tools/texel/handset.py > src/eval/weights.cpp
# It reads the layout from the weights.h of the tree it lies in, from any
# working folder (or from the header given as its one argument).
import os, re, sys

TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

def centre(rank, ff):  # 0 in a corner .. 6 in the centre
    return ff + min(rank, 7 - rank)

groups = []
def group(name, values):
    groups.append((name, values))

group('MATERIAL', [(80, 110), (320, 300), (330, 320), (460, 540), (950, 1000)])
pst = {k: [] for k in ('PAWN', 'KNIGHT', 'BISHOP', 'ROOK', 'QUEEN', 'KING')}
king_mg = {0: [20, 25, 5, -5], 1: [5, 5, -10, -20]}
for rank in range(8):
    for ff in range(4):
        c = centre(rank, ff)
        pawn = (0, 0) if rank in (0, 7) else (ff * (min(rank, 4) - 1) * 3, (rank - 1) * 5)
        pst['PAWN'].append(pawn)
        pst['KNIGHT'].append(((c - 3) * 8, (c - 3) * 8))
        pst['BISHOP'].append(((c - 3) * 4, (c - 3) * 4))
        pst['ROOK'].append(((15 if rank == 6 else 0) + (5 if ff == 3 else 0), 10 if rank == 6 else 0))
        pst['QUEEN'].append(((c - 3) * 2, (c - 3) * 4))
        pst['KING'].append((king_mg[rank][ff] if rank in king_mg else -30 - 10 * (rank - 2), c * 8 - 24))
for k in ('PAWN', 'KNIGHT', 'BISHOP', 'ROOK', 'QUEEN', 'KING'):
    group('PST_' + k, pst[k])
group('MOB_KNIGHT', [((n - 4) * 6, (n - 4) * 5) for n in range(9)])
group('MOB_BISHOP', [((n - 6) * 5, (n - 6) * 5) for n in range(14)])
group('MOB_ROOK', [((n - 6) * 2, (n - 6) * 4) for n in range(15)])
group('MOB_QUEEN', [((n - 12) * 1, (n - 12) * 2) for n in range(28)])
group('PAWN_DOUBLED', [(-10, -20)])
group('PAWN_ISOLATED', [(-10, -12)])
group('PAWN_BACKWARD', [(-8, -8)])
group('PAWN_WEAK_OPEN', [(-10, -6)])
group('PAWN_SUPPORTED', [(0, 0) if r in (0, 7) else (3 * r, 3 * r) for r in range(8)])
group('PAWN_PHALANX', [(0, 0) if r in (0, 7) else (2 * r, 2 * r) for r in range(8)])
group('PASSED', list(zip([0, 0, 5, 10, 20, 35, 60, 0], [0, 5, 10, 20, 40, 70, 110, 0])))
group('PASSED_FREE', list(zip([0, 0, 0, 5, 10, 20, 35, 0], [0, 0, 5, 10, 20, 40, 70, 0])))
group('PASSED_SAFE', list(zip([0, 0, 0, 5, 10, 15, 25, 0], [0, 0, 5, 10, 20, 35, 60, 0])))
group('PASSED_OWN_KING', [(0, -3)])
group('PASSED_ENEMY_KING', [(0, 6)])
group('BISHOP_PAIR', [(30, 50)])
group('BISHOP_PAWNS', [(-2, -4)])
group('ROOK_OPEN', [(25, 10)])
group('ROOK_HALF_OPEN', [(12, 5)])
group('QUEEN_OPEN', [(5, 5)])
group('QUEEN_HALF_OPEN', [(3, 3)])
group('KNIGHT_OUTPOST', [(25, 15)])
group('BISHOP_OUTPOST', [(15, 8)])
group('KING_ZONE', [(8, 0), (6, 0), (8, 0), (10, 0)])
group('KING_ATTACKERS', [(v, 0) for v in [0, 0, 10, 30, 60, 90, 110, 120]])
group('SAFE_CHECK', [(40, 5), (25, 5), (45, 5), (35, 5)])
group('KING_DANGER', [(v, 0) for v in [3, 3, 4, 5, 8, 12, 6, -30]])
group('SHELTER', [(v, 0) for v in [-25, 20, 12, 2, -10, -10, -10, -10]])
group('STORM', [(v, 0) for v in [0, -5, -25, -15, -5, 0, 0, 0]])
group('THREAT_PAWN', [(50, 30), (50, 30), (70, 40), (80, 40)])
group('THREAT_MINOR', [(40, 30), (45, 30)])
group('THREAT_ROOK', [(40, 20)])
group('HANGING', [(30, 20), (5, 10)])
group('TEMPO', [(15, 5)])

# the order and sizes must be those of weights.h
header = open(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TREE, 'src', 'eval', 'weights.h')).read()
want = re.findall(r'X\((\w+), (\d+)\)', header)
got = [(n, str(len(v))) for n, v in groups]
if want != got:
    sys.exit('handset.py: groups differ from weights.h: %s' % [(a, b) for a, b in zip(want, got) if a != b][:3])

print('// clang-format off')
print('// eval/weights.cpp: the weights of the tapered evaluation, written by')
print('// tools/texel/handset.py: remade, not edited.')
print('// Made by: python3 tools/texel/handset.py > src/eval/weights.cpp (hand-set, untuned)')
print('#include "eval/weights.h"')
print()
print('const Score weights[W_COUNT] = {')
for name, values in groups:
    print('    // %s' % name)
    for i in range(0, len(values), 4):
        print('    ' + ' '.join('S(%d, %d),' % v for v in values[i:i + 4]))
print('};')
print('// clang-format on')
