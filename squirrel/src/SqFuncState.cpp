/*
 * Builds one function's prototype during compilation. Instructions are appended and jumps patched
 * later by their pc. Literals are pooled by type and raw bits. Registers grow like a stack above
 * the declared locals. FindOuter ties a name to a local or outer of an enclosing function and
 * marks that local as captured. Line entries are added as statements start, and Finish rewrites
 * the finished code and closes the debug ranges still open.
 */
#include "SqFuncState.h"

#include "SqState.h"

SQFuncState::SQFuncState(SQSharedState* s, SQFuncState* p, const Value& sourceName) : ss(s), parent(p)
{
    proto = new SQFunctionProto();
    protoValue = Value(OT_FUNCPROTO, proto);
    proto->sourceName = sourceName;
}

SQInteger SQFuncState::Emit(uint8_t op, SQInteger a, SQInteger b, SQInteger c, SQInteger x)
{
    SQInstruction i;
    i.op = op;
    i.x = uint8_t(x);
    i.a = uint16_t(a);
    i.b = uint16_t(b);
    i.c = uint16_t(c);
    proto->code.push_back(i);
    // Pc() already counts the pushed instruction, so its own pc is one less.
    return Pc() - 1;
}

void SQFuncState::StatementStarts(SQInteger l)
{
    line = l;
    LineEntry(Pc(), l);
}

void SQFuncState::LineEntry(SQInteger pc, SQInteger l)
{
    // A held position is passed over, so its entry lands on the next instruction, as heldLinePc
    // describes.
    if (pc == heldLinePc)
        pc++;
    std::vector<SQLineInfo>& lines = proto->lines;
    // an entry at the same position is replaced: the later statement is the one that starts there
    if (!lines.empty() && lines.back().pc == pc)
        lines.pop_back();
    // Consecutive statements on the same line share a single entry.
    if (lines.empty() || lines.back().line != l)
        lines.push_back({pc, l});
}

SQInteger SQFuncState::EmitJump(uint8_t op, SQInteger a)
{
    SQInteger pc = Emit(op, a);
    // sbx overlays b and c, so zeroing it makes an unpatched jump fall through to the next
    // instruction.
    At(pc).sbx = 0;
    return pc;
}

void SQFuncState::PatchJump(SQInteger pc, SQInteger target)
{
    // The offset counts from the instruction after the jump: a jump at 10 to 15 stores 4, and
    // Finish reads it back as 10 + 1 + 4.
    At(pc).sbx = int32_t(target - (pc + 1));
}

void SQFuncState::PatchListToHere(const std::vector<SQInteger>& pcs)
{
    for (SQInteger pc : pcs)
        PatchToHere(pc);
}

SQInteger SQFuncState::Literal(const Value& v)
{
    // Keyed by type and raw bits, so an integer and a float with equal bits stay apart, and
    // strings pool only when they are the same object.
    auto key = std::make_pair(SQInteger(v._type), v._unVal.raw);
    auto it = literalIndex.find(key);
    if (it != literalIndex.end())
        return it->second;
    SQInteger index = SQInteger(proto->literals.size());
    proto->literals.push_back(v);
    literalIndex[key] = index;
    return index;
}

SQInteger SQFuncState::StringLiteral(const std::string& s)
{
    return Literal(MakeString(ss, s.data(), SQInteger(s.size())));
}

SQInteger SQFuncState::AllocReg()
{
    if (freeReg >= kMaxStackSlots)
        throw SQTooManyLocals();
    SQInteger reg = freeReg++;
    if (freeReg > proto->maxStack)
        proto->maxStack = freeReg;
    return reg;
}

void SQFuncState::FreeReg(SQInteger reg)
{
    // Only the topmost temporary is released, so temporaries must be freed in reverse order of
    // allocation; any other register is left as is.
    if (reg >= ActiveLocals() && reg == freeReg - 1)
        freeReg--;
}

void SQFuncState::ListLocalFirst(SQInteger reg)
{
    const size_t from = locals[size_t(reg)].debugIndex;
    const SQLocalInfo record = proto->locals[from];
    proto->locals.erase(proto->locals.begin() + std::ptrdiff_t(from));
    proto->locals.push_back(record);
    for (SQLocalVar& l : locals)
        if (l.debugIndex > from)
            l.debugIndex--;
    locals[size_t(reg)].debugIndex = proto->locals.size() - 1;
}

SQInteger SQFuncState::DeclareLocal(const Value& name)
{
    // A local's register is the local count, so locals fill registers from 0 in declaration order.
    SQInteger reg = SQInteger(locals.size());
    if (reg >= kMaxStackSlots)
        throw SQTooManyLocals();
    locals.push_back({name, reg, false, proto->locals.size()});
    proto->locals.push_back({name, reg, Pc(), -1});
    if (freeReg < reg + 1)
        freeReg = reg + 1;
    if (freeReg > proto->maxStack)
        proto->maxStack = freeReg;
    return reg;
}

SQInteger SQFuncState::FindLocal(const Value& name) const
{
    // The search runs from the newest local, so an inner declaration shadows an outer one.
    for (size_t i = locals.size(); i-- > 0;)
        if (RawEqual(locals[i].name, name))
            return locals[i].reg;
    return -1;
}

SQInteger SQFuncState::FindOuter(const Value& name)
{
    for (size_t i = 0; i < proto->outers.size(); i++)
        if (RawEqual(proto->outers[i].name, name))
            return SQInteger(i);
    if (!parent)
        return -1;
    SQInteger reg = parent->FindLocal(name);
    if (reg >= 0)
    {
        for (SQLocalVar& l : parent->locals)
            if (l.reg == reg)
                l.captured = true;
        // The outer refers to the parent's register; a deeper name chains through the parent's own
        // outer index instead.
        proto->outers.push_back({true, reg, name});
        return SQInteger(proto->outers.size()) - 1;
    }
    SQInteger outer = parent->FindOuter(name);
    if (outer < 0)
        return -1;
    proto->outers.push_back({false, outer, name});
    return SQInteger(proto->outers.size()) - 1;
}

void SQFuncState::RemoveLocalsAbove(SQInteger count)
{
    while (SQInteger(locals.size()) > count)
    {
        proto->locals[locals.back().debugIndex].endPc = Pc();
        locals.pop_back();
    }
    // Temporaries above the kept locals are dropped too.
    freeReg = count;
}

void SQFuncState::Finish()
{
    // A jump that lands on a return becomes that return (the jump slots of fused compares stay jumps).
    std::vector<SQInstruction>& code = proto->code;
    for (size_t pc = 0; pc < code.size(); pc++)
    {
        // The instruction after a fused compare is its jump slot and must stay a jump.
        bool slot = pc > 0 && code[pc - 1].op >= OP_JLT && code[pc - 1].op <= OP_JNE;
        if (code[pc].op != OP_JMP || slot)
            continue;
        SQInteger target = SQInteger(pc) + 1 + code[pc].sbx;
        if (target >= 0 && target < SQInteger(code.size()) && code[size_t(target)].op == OP_RETURN)
            code[pc] = code[size_t(target)];
    }
    // A negative endPc marks a local whose range was never closed.
    for (SQLocalInfo& l : proto->locals)
        if (l.endPc < 0)
            l.endPc = Pc();
}

bool SQFuncState::AnyCapturedFrom(SQInteger localCount) const
{
    for (size_t i = size_t(localCount); i < locals.size(); i++)
        if (locals[i].captured)
            return true;
    return false;
}
