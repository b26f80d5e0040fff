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
  debt_to_equity_pct'

_kestrova() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}

  # The command given so far, and whether -- has ended the options.
  local command= ended= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --) ended=1 ;;
      --report | --export | --import) [[ $ended ]] || command=${COMP_WORDS[i]} ;;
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
    elif [[ $prev == --format || $prev == --columns || $prev == --sort ]]; then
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
          *) words='text csv json table' ;;
        esac
        ;;
      --sort)
        [[ $value == -* ]] && lead=- value=${value#-}
        words=$_kestrova_keys
        ;;
      --columns)
        # Complete the last key of the list, leaving out those already given.
        if [[ $value == *,* ]]; then
          lead=${value%,*}, value=${value##*,}
        fi
        local key
        for key in $_kestrova_keys; do
          [[ ,$lead == *,$key,* ]] || words+=" $key"
        done
        compopt -o nospace 2>/dev/null
        ;;
      *) return 0 ;;
    esac
    mapfile -t COMPREPLY < <(compgen -P "$prefix$lead" -W "$words" -- "$value")
    return 0
  fi

  if [[ ! $ended && ( $cur == -* || ! $command ) ]]; then
    local words
    case $command in
      --report) words='--format= --columns= --sort=' ;;
      --export) words='--format=' ;;
      --import) words='--replace --add' ;;
      *) words='--report --export --import --help --version' ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi

  local file
  case $command in
    --report | --export)
      # Data files in any letter case, and directories on the way to them.
      while IFS= read -r file; do
        [[ -d $file || ${file,,} == *.kv ]] && COMPREPLY+=("$file")
      done < <(compgen -f -- "$cur")
      ;;
    --import)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
  esac
  compopt -o filenames 2>/dev/null
  return 0
}
complete -F _kestrova kestrova
