# bash completion for kestrova                              -*- shell-script -*-
# Completes the options, their values (formats and report keys) and the files
# each command reads. It needs bash alone, not the bash-completion helpers, so
# that it works wherever it is sourced.

# The keys of --columns and --sort: the columns of `kestrova --report
# --format=csv` in their order; a test compares the two.
_kestrova_keys='file name ticker date
  current_price price_to_earnings current_dividend price_to_sales
  dividend_yield_pct price_to_dividend earnings_yield_pct price_to_book_value
  earnings_per_share dividend_payout_ratio_pct book_value_per_share
  sales_per_share profit_margin_pct return_on_investments_pct current_ratio
  return_on_equity_pct quick_ratio avg_collection_period fixed_asset_turnover
  total_asset_turnover market_value_millions reinvestment_rate_pct
  inventory_turnover times_interest_earned debt_to_total_assets_pct
  debt_to_equity_pct revenue_growth_pct net_income_growth_pct eps_growth_pct
  graham_number f_score_6'

# The figures of --history's --figures and --chart: the report's, after its
# texts, and the numbers of `kestrova --export`.
_kestrova_figures="${_kestrova_keys#file name ticker date}
  stock_price dividend shares_outstanding gross_income net_income
  total_assets current_assets current_liabilities stockholder_equity
  fixed_assets accounts_receivable inventory total_debt
  income_before_interest_and_taxes interest_expense preferred_stock_obligation"

_kestrova() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # The command given so far, and whether -- has ended the options.
  local command= ended= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --) ended=1 ;;
      --report | --export | --import | --history | --import-facts) [[ $ended ]] || command=${COMP_WORDS[i]} ;;
    esac
  done

  # An option's value: --format=cs as one word, or split at the = when
  # COMP_WORDBREAKS holds it (readline then replaces only the text after the
  # =), or --format cs as two words.
  local option= value= prefix=
  if [[ ! $ended ]]; then
    if [[ $cur == --*=* ]]; then
      option=${cur%%=*} value=${cur#*=} prefix=${cur%%=*}=
    elif [[ $cur == = && $prev == --* ]]; then
      option=$prev
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
      option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    elif [[ $prev == --format || $prev == --columns || $prev == --sort || $prev == --figures || $prev == --chart ||
      $prev == --ticker || $prev == --price || $prev == --prices || $prev == --tickers || $prev == --jobs ]]; then
      option=$prev value=$cur
    fi
  fi

  COMPREPLY=()
  if [[ $option ]]; then
    local words= lead=
    case $option in
      --format)
        case $command in
          --export) words='csv json' ;;
          --history) words='text csv json' ;;
          *) words='text csv json table' ;;
        esac
        ;;
      --sort)
        [[ $value == -* ]] && lead=- value=${value#-}
        words=$_kestrova_keys
        ;;
      --chart) words=$_kestrova_figures ;;
      --columns | --figures)
        # Complete the last key of the list, leaving out those already given.
        if [[ $value == *,* ]]; then
          lead=${value%,*}, value=${value##*,}
        fi
        local key all=$_kestrova_keys
        [[ $option == --figures ]] && all=$_kestrova_figures
        for key in $all; do
          [[ ,$lead == *,$key,* ]] || words+=" $key"
        done
        compopt -o nospace 2>/dev/null
        ;;
      --prices | --tickers)
        local wanted=_kestrova_price_history
        [[ $option == --tickers ]] && wanted=_kestrova_json
        _kestrova_files "$value" $wanted any
        COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
        compopt -o filenames 2>/dev/null
        return 0
        ;;
      *) return 0 ;;
    esac
    mapfile -t COMPREPLY < <(compgen -P "$prefix$lead" -W "$words" -- "$value")
    return 0
  fi

  if [[ ! $ended && ( $cur == -* || ! $command ) ]]; then
    local words
    case $command in
      --report) words='--format= --columns= --sort= --where=' ;;
      --export) words='--format= --where=' ;;
      --import) words='--replace --add' ;;
      --history) words='--format= --figures= --chart=' ;;
      --import-facts) words='--ticker= --price= --prices= --ttm --replace --add --explain --tickers= --jobs=' ;;
      *) words='--report --export --import --history --import-facts --help --version' ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi

  case $command in
    --report | --export | --history) _kestrova_files "$cur" _kestrova_data_file ;;
    --import) _kestrova_files "$cur" _kestrova_input any ;;
    --import-facts) _kestrova_files "$cur" _kestrova_facts any ;;
  esac
  compopt -o filenames 2>/dev/null
  return 0
}

_kestrova_data_file() { [[ ${1,,} == *.kv ]]; }
_kestrova_input() { [[ ${1,,} == *.csv || ${1,,} == *.json ]]; }
# A company's facts file, or the SEC's archive of them all.
_kestrova_facts() { [[ ${1,,} == *.json || ${1,,} == *.zip ]]; }
_kestrova_json() { [[ ${1,,} == *.json ]]; }
_kestrova_price_history() { [[ ${1,,} == *.csv ]]; }

# The entries of the directory that word names whose names begin with the
# rest of word, letter case ignored, as the program ignores it: the
# directories and those that pass the test wanted, or when none passes and
# there is a third argument, all of them. Hidden ones only for a rest that
# begins with a dot. compgen lists the directory, a leading ~ kept as typed
# and still understood, and the match is made here.
_kestrova_files() {
  local word=$1 wanted=$2 fallback=${3-} dir= file name
  [[ $word == */* ]] && dir=${word%/*}/
  local rest=${word#"$dir"} from=$dir
  # Only a name that begins with a dot lists . and .. too.
  [[ $rest == .* ]] && from=$dir.
  local -A directories=()
  while IFS= read -r file; do directories[$file]=1; done < <(compgen -d -- "$from")
  local chosen=() others=()
  COMPREPLY=()
  while IFS= read -r file; do
    name=${file##*/}
    [[ ${name,,} == "${rest,,}"* ]] || continue
    [[ $name == .* && $rest != .* ]] && continue
    if [[ ${directories[$file]-} ]]; then
      COMPREPLY+=("$file")
    elif "$wanted" "$name"; then
      chosen+=("$file")
    else
      others+=("$file")
    fi
  done < <(compgen -f -- "$from")
  COMPREPLY+=("${chosen[@]}")
  [[ $fallback && ${#chosen[@]} -eq 0 ]] && COMPREPLY+=("${others[@]}")
  return 0
}
complete -F _kestrova kestrova
