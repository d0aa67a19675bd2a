#!/usr/bin/python3
"""The README's map of layers against the includes: every include between folders is an arrow the
map names, and every arrow it names is used. Run from the source root."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else '.'
readme = open(os.path.join(root, 'README.md'), encoding='utf-8').read()
section = readme[readme.index('## How it is built'):]
named = set()
for line in section.split('\n'):
    m = re.match(r'    ([a-z/]+)\s+-> ([a-z/, ]+?)(\s{2,}.*)?$', line)
    if m:
        for target in m.group(2).split(','):
            named.add((m.group(1), target.strip()))

def unit(path):
    parts = path.split('/')
    if parts[0] in ('dbase', 'report') and len(parts) > 2:
        return parts[0] + '/' + parts[1]
    return parts[0]

layers = {a for a, _ in named} | {'base'}
used = set()
faults = []
for top in sorted(layers):
    for folder, _, names in os.walk(os.path.join(root, top)):
        for name in names:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            for inc in re.findall(r'#include "([^"]+)"', open(os.path.join(root, path), encoding='utf-8').read()):
                if '/' not in inc:
                    continue
                arrow = (unit(path), unit(inc))
                if arrow[0] == arrow[1]:
                    continue
                used.add(arrow)
                if arrow not in named:
                    faults.append(f'{path} includes {inc}: {arrow[0]} -> {arrow[1]} is not on the map')
for arrow in sorted(named - used):
    faults.append(f'the map names {arrow[0]} -> {arrow[1]}, which no include uses')
if not named:
    faults.append('no arrows found in the README\'s "How it is built"')
print('\n'.join(faults) if faults else f'{len(named)} arrows, all used, nothing else')
sys.exit(1 if faults else 0)
