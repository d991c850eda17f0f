#!/usr/bin/env python3
"""Cognitive complexity of C++ functions, after SonarSource's definition:
+1 for each if, else if, else, ternary, switch, loop and catch; those that
nest (all but else and else if) add their nesting depth; +1 for each run of
like boolean operators in a condition; +1 for each recursive call. Lambdas
nest. Enough of C++ for this tree's code, not a parser for every program.

    tools/cognitive.py FILE FUNCTION...   (prints: function lines complexity)
"""
import re
import sys

TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|'
                   r'&&|\|\||::|->|[A-Za-z_]\w*|\d[\w.]*|\S', re.S)


def tokens(text):
    out = []
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t.startswith('//') or t.startswith('/*'):
            continue
        if t.startswith('#'):
            continue
        out.append(t)
    return out


def strip_preprocessor(text):
    return '\n'.join('' if l.lstrip().startswith('#') else l for l in text.split('\n'))


class Counter:
    def __init__(self, toks, name):
        self.t, self.i, self.name, self.score = toks, 0, name, 0

    def peek(self, k=0):
        return self.t[self.i + k] if self.i + k < len(self.t) else None

    def take(self):
        tok = self.t[self.i]
        self.i += 1
        return tok

    def expression(self, nesting, stops):
        """Tokens up to one of `stops` at depth 0 (not taken); counts operators,
        ternaries, recursive calls and lambdas."""
        depth, last_op = 0, None
        while self.peek() is not None:
            tok = self.peek()
            if depth == 0 and tok in stops:
                return
            if tok in ('(', '['):
                depth += 1
            elif tok in (')', ']'):
                if depth == 0:
                    return
                depth -= 1
            elif tok == '{':
                self.block(nesting + 1)  # a lambda's body, or a braced initialiser
                continue
            elif tok in ('&&', '||'):
                if tok != last_op:
                    self.score += 1
                last_op = tok
            elif tok == '?':
                self.score += 1 + nesting
            elif tok == self.name and self.peek(1) == '(':
                self.score += 1
            elif tok == '}':
                return
            self.take()

    def condition(self, nesting):
        assert self.take() == '('
        self.expression(nesting, ())
        assert self.take() == ')'

    def block(self, nesting):
        assert self.take() == '{'
        while self.peek() not in ('}', None):
            self.statement(nesting)
        self.take()

    def statement(self, nesting):
        tok = self.peek()
        if tok == '{':
            self.block(nesting)
        elif tok == 'if':
            self.take()
            if self.peek() == 'constexpr':
                self.take()
            self.score += 1 + nesting
            self.condition(nesting)
            self.statement(nesting + 1)
            while self.peek() == 'else':
                self.take()
                self.score += 1
                if self.peek() == 'if':
                    self.take()
                    self.condition(nesting)
                self.statement(nesting + 1)
        elif tok in ('for', 'while', 'switch'):
            self.take()
            self.score += 1 + nesting
            self.condition(nesting)
            self.statement(nesting + 1)
        elif tok == 'do':
            self.take()
            self.score += 1 + nesting
            self.statement(nesting + 1)
            self.take()  # while
            self.condition(nesting)
            self.take()  # ;
        elif tok in ('case', 'default'):
            while self.take() != ':':
                pass
        elif tok == 'try':
            self.take()
            self.block(nesting)
            while self.peek() == 'catch':
                self.take()
                self.score += 1 + nesting
                self.condition(nesting)
                self.block(nesting + 1)
        else:
            start = self.i
            self.expression(nesting, (';',))
            if self.peek() == ';' or self.i == start:
                self.take()


def find_body(toks, name):
    """Index of the '{' of the definition of `name`."""
    for i, tok in enumerate(toks):
        if tok != name or i + 1 >= len(toks) or toks[i + 1] != '(':
            continue
        if i > 0 and toks[i - 1] in ('.', '->', '=', '(', ',', 'return'):
            continue
        depth, j = 0, i + 1
        while j < len(toks):
            if toks[j] == '(':
                depth += 1
            elif toks[j] == ')':
                depth -= 1
                if depth == 0:
                    break
            j += 1
        j += 1
        while j < len(toks) and toks[j] in ('const', 'noexcept', 'override'):
            j += 1
        if j < len(toks) and toks[j] == '{':
            return j
    return None


def main():
    path, names = sys.argv[1], sys.argv[2:]
    text = strip_preprocessor(open(path).read())
    toks = tokens(text)
    for name in names:
        at = find_body(toks, name)
        if at is None:
            print(f'{name}: not found')
            continue
        c = Counter(toks, name)
        c.i = at
        c.block(0)
        print(f'{name} {c.score}')


if __name__ == '__main__':
    main()
